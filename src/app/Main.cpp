// Glyphdock, the desktop program.
#include "app/Application.h"

int main(int argc, char** argv) { return gd::app::RunGlyphdock(argc, argv); }
