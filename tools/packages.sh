# The Debian packages each command of the project needs.
BUILD_PACKAGES=(g++ cmake make pkgconf qt6-base-dev libgl-dev)
TEST_PACKAGES=(libgtest-dev)
BENCH_PACKAGES=(libbenchmark-dev)
