// Compiles scoring/error_details.cpp, shared with the CMake build, as an
// object of its own in src/, where R expects sources and cleans objects.
#include "scoring/error_details.cpp"
