#pragma once
// Length-prefixed strings: one length byte, then that many characters (at most 255). Only the
// length byte and the characters it counts are read; a destination holds 256 bytes. A null
// source counts as the empty string.

void CopyString(const unsigned char* source, unsigned char* destination);

// `a` then `b`, cut at 255 characters; `out` may be either source.
void ConcatStrings(const unsigned char* a, const unsigned char* b, unsigned char* out);
