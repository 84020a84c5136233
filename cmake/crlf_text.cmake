# Text for Windows and DOS, whose editors expect CR LF line ends: writes
# TEXT to FILE with each line end, LF or CR LF already, as CR LF. Included
# by the package build and by the checks of its zips:
#   quorvel_write_crlf_text(<file> <text>)
function(quorvel_write_crlf_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()
