// The one source of the precompiled-header libraries (cmake/pch.cmake): a target needs a
// file to compile before CMake will build its precompiled header.
