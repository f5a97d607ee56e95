#pragma once
// PNG writing for screenshots (RGBA rows top-down); nonzero on success.
int WritePng(const char* path, int w, int h, const unsigned char* rgba);
