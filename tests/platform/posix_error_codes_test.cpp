// Error numbers become the exit statuses that scripts read: device errors
// from 150 up, a full file as 101, anything else as itself.
#include "platform/posix/error_codes.h"

#include <errno.h>
#include <gtest/gtest.h>

namespace {

using platform::posix::CodeFromErrno;
using platform::posix::CodeFromWriteErrno;

TEST(ErrorCodesTest, DeviceErrorsAndOthers) {
  struct Case {
    int error;
    int code;
  };
  const Case cases[] = {
      {EROFS, 150},
      {ENXIO, 151},
      {ENODEV, 151},
      {ENOMEDIUM, 152},
      {EIO, 162},
      {EBADF, 9},
      {EPIPE, 32},
      {EACCES, 13},
      {ENOSPC, 28},  // only standard output has a
                     // meaning for a full device
      {EINTR, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(CodeFromErrno(c.error), c.code);
  }
}

TEST(ErrorCodesTest, WritesToStandardOutput) {
  struct Case {
    int error;
    bool character_device;
    int code;
  };
  const Case cases[] = {
      {ENOSPC, false, 101}, {EDQUOT, false, 101}, {EFBIG, false, 101},
      {ENOSPC, true, 159},  // a printer out of paper
      {EFBIG, true, 27},    {EIO, true, 162},     {EIO, false, 162},
      {EPIPE, false, 32},   {EBADF, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.error << (c.character_device ? " device" : " file"));
    EXPECT_EQ(CodeFromWriteErrno(c.error, c.character_device), c.code);
  }
}

}  // namespace
