# The Debian packages each command of the project needs.
BUILD_PACKAGES=(g++ cmake make pkgconf qt6-base-dev libgl-dev libgettextpo-dev)
# gettext: the tests check our PO files with its msgfmt, msgcat, msgmerge and msgen.
TEST_PACKAGES=(libgtest-dev git gettext)
# gettext: msgcat and msgen, the floor and the input of the PO figures.
BENCH_PACKAGES=(libbenchmark-dev gettext)
# ./fuzz builds with clang and links libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev cmake make)
