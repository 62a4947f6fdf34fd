# The Debian packages each command of the project needs.
BUILD_PACKAGES=(g++ cmake make pkgconf qt6-base-dev libgl-dev)
TEST_PACKAGES=(libgtest-dev git)
BENCH_PACKAGES=(libbenchmark-dev)
# ./fuzz builds with clang and links libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev cmake make)
