# The Debian packages each command of the project needs.
# libutf8proc-dev: the code page's capitals and the composing of decomposed text.
BUILD_PACKAGES=(g++ cmake make pkgconf qt6-base-dev libgl-dev libgettextpo-dev libutf8proc-dev)
# gettext: the tests check our PO files with its msgfmt, msgcat, msgmerge and msgen.
# desktop-file-utils, appstream: their validators check the desktop entry and the metadata.
# shared-mime-info, xdg-utils, libfile-mimeinfo-perl, libglib2.0-bin: the file type on an
# install tree, as a generic desktop (mimetype) and as GNOME (gio) find it.
# mandoc, man-db: the manual pages' lint and rendering. bash-completion: drives the completion.
# time: GNU time, the peak resident size of a run of the tool.
# python3: tools/draw-icon.py, whose drawing the icons must be.
# python3-polib: writes a PO as a translator's editor does, in the translation test.
TEST_PACKAGES=(libgtest-dev git gettext desktop-file-utils appstream shared-mime-info xdg-utils
    libfile-mimeinfo-perl libglib2.0-bin mandoc man-db bash-completion time python3 python3-polib)
# tools/build-package: dpkg-buildpackage, debhelper's dh and lintian. The package's own
# build dependencies come from debian/control. --install tries the installed package on a
# desktop: Xvfb, the openbox window manager, xprop and xdpyinfo (x11-utils), and the
# desktop's own programs, which the tests use too.
PACKAGE_PACKAGES=(dpkg-dev debhelper lintian)
DESKTOP_PACKAGES=(xvfb openbox x11-utils xdg-utils libglib2.0-bin shared-mime-info desktop-file-utils appstream
    man-db bash-completion libfile-mimeinfo-perl)
# gettext: msgcat and msgen, the floor and the input of the PO figures.
# time: GNU time, the peak resident size of the tool as a process.
BENCH_PACKAGES=(libbenchmark-dev gettext time)
# ./fuzz builds with clang and links libFuzzer and the sanitizers' runtimes,
# which come in the runtime package of the default clang's own version
# (libclang-rt-14-dev on Debian 12, libclang-rt-19-dev on Debian 13):
# fuzzRuntimePackage names it once clang is installed.
# The fuzz targets link the command-line tool's library, and so libgettextpo,
# and the code page's, and so utf8proc.
FUZZ_PACKAGES=(clang cmake make libgettextpo-dev libutf8proc-dev)
fuzzRuntimePackage() {
    echo "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
}
# tools/windows/build: the MinGW-w64 cross compilers (the -posix ones, which have
# std::thread), Wine to run the Windows programs and their tests (Xvfb for the
# window's), NSIS and zip for the installer and the archive, and dpkg-dev for
# dpkg-source, which unpacks the libraries' Debian sources; with --test, the Linux tool and
# the benchmarks' archive generator (libbenchmark-dev), whose outputs the Windows tool's
# must equal.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix cmake make wine wine64 xvfb xauth nsis zip dpkg-dev g++ pkgconf
    libgettextpo-dev libutf8proc-dev libbenchmark-dev)
