// The object that carries a shared precompiled header (cmake/VelmoraModule.cmake); its header is
// all it holds.
