// Descriptors 0, 1 and 2 held open from the start of a program, so that no
// file it opens later is given one of their numbers (a closed standard
// error would otherwise make the first file opened receive the progress
// lines and error messages).
#pragma once

// Opens /dev/null on each closed standard descriptor: standard error for
// writing, so that what goes there is dropped as with 2>/dev/null;
// standard input and output in the other direction, so that reading the
// input or writing the output fails with EBADF exactly as the closed
// descriptor would. Returns false when /dev/null cannot be opened.
bool hold_standard_descriptors();
