# What README.TXT says of the 32-bit Windows zip alone: the Windows its
# programs run on, as their PE headers name it.
set(QUORVEL_README_WINDOWS "32-bit or 64-bit Windows Vista (6.0) or later")
