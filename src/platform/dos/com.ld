/* A flat .COM image: DOS loads it at offset 100h of its segment and jumps
   to its first byte. Code, constants and data all lie in that one segment;
   .bss follows the image and is cleared by the start-up routine. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.quorvel_start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  /* The whole program with its data must leave room for the stack below
     the top of the segment, where DOS puts SP. */
  ASSERT(__bss_end <= 0xC000, "the program leaves too little of its segment for the stack")
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.group) }
}
