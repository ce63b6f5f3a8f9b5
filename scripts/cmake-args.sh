# Sourced by the build scripts: what every build of theirs passes to cmake.
# - ccache, when it is there, so that the four builds of a CI run share what they can;
# - SONDRIX_WERROR=1 (CI sets it) makes every warning an error.
sondrix_cmake_args=()
if command -v ccache > /dev/null; then
    sondrix_cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ "${SONDRIX_WERROR:-0}" = 1 ]; then
    sondrix_cmake_args+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
fi
