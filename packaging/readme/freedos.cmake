# What README.TXT says of the FreeDOS package alone: what it holds, in the
# folders FreeDOS installs into, and where its example is once installed.
set(QUORVEL_README_CONTENTS [=[
This FreeDOS package, QUORVEL.ZIP, holds its files in the folders that
FreeDOS installs into, under the directory that DOSDIR names:

    BIN\QUORVEL.COM                    the program
    BIN\MKEVENTS.COM                   the record writer
    DOC\QUORVEL\README.TXT             this text
    DOC\QUORVEL\LICENSE.TXT            the licence
    DOC\QUORVEL\EXAMPLE\EVENTS.RA      an example schedule
    DOC\QUORVEL\EXAMPLE\SCHEDULE.TXT   the same schedule as text
    APPINFO\QUORVEL.LSM                the package's description

Install it with FreeDOS's package manager, or unpack it with its
directories into the directory that DOSDIR names. The example is kept in a
directory of its own, so that it cannot overwrite the host system's
EVENTS.RA.]=])
set(QUORVEL_README_EXAMPLE [=[
To list the example schedule, where DOSDIR is C:\FDOS (SET shows its
value):

    SET RA=C:\FDOS\DOC\QUORVEL\EXAMPLE
    QUORVEL]=])
