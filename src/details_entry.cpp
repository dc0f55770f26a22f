// Compiles r_interface/details_entry.cpp, shared with the CMake build, as an
// object of its own in src/, where R expects sources and cleans objects.
#include "r_interface/details_entry.cpp"
