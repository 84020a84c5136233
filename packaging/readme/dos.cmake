# What README.TXT says of the DOS zip alone: what it holds, and where its
# example is once it is unpacked.
set(QUORVEL_README_CONTENTS [=[
The zip holds:

    QUORVEL.COM          the program
    MKEVENTS.COM         the record writer: it makes an EVENTS.RA from
                         a schedule written as text, and back
    README.TXT           this text
    LICENSE.TXT          the licence
    EXAMPLE\EVENTS.RA    an example schedule
    EXAMPLE\SCHEDULE.TXT the same schedule as text

Unpack it with its directories (PKUNZIP -D, or UNZIP). Copy QUORVEL.COM
(and MKEVENTS.COM, if you need it) to any directory, for instance one on
the PATH. The example is kept in a directory of its own, so that unpacking
the zip into the host system's directory cannot overwrite its EVENTS.RA.]=])
set(QUORVEL_README_EXAMPLE [=[
To list the example schedule, in the directory where the zip was
unpacked:

    SET RA=EXAMPLE
    QUORVEL]=])
