// Writes event records as the host system stores them: for the example
// schedule, the tests' fixtures and generated inputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EventFields {
  std::uint8_t status = 1;
  std::string_view start_time;
  std::uint8_t error_level = 0;
  std::uint8_t days = 0;
  std::uint8_t forced = 0;
  std::string_view last_run;
};

// The 19 bytes of one record; the bytes past a text's length are zero. Texts
// longer than their field are cut here: quorvel-make-events refuses them
// before, and a test that needs an over-long length byte patches it in.
std::string EncodeEventRecord(const EventFields& fields);
