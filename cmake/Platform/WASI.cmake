# WebAssembly System Interface, which CMake knows only from 3.31 on (set as
# there): a program is one module, a .wasm file.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
