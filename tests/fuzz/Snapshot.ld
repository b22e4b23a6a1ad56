/* Gathers the globals that a snapshot holds: all but those of the sanitizers, of libFuzzer and of the snapshot itself. */
SECTIONS {
  .snapshot : {
    gGlobalsStart = .;
    *(EXCLUDE_FILE(*libclang_rt* */Snapshot.cpp.o) .data .data.[^r]* .bss .bss.*)
    gGlobalsEnd = .;
  }
} INSERT AFTER .data;
