# What README.TXT says of the 64-bit Windows zip alone: the Windows its
# programs run on, as their PE headers name it.
set(QUORVEL_README_WINDOWS "64-bit Windows Vista (6.0) or later")
