# SPDX-License-Identifier: MIT
# The texts of the Windows release zip beside quenlo.exe, each as its source in the tree and its
# name in the zip (packaging/windows.cmake). The zip's README.txt is made from README.md by
# zip_readme.cmake and names nothing else; a test of every build with tests checks it.
set(QUENLO_ZIP_TEXTS README.md=README.txt docs/windows.md=WINDOWS.txt LICENSE=LICENSE.txt
    CHANGELOG.md=CHANGELOG.txt)
# The same, as zip_readme.cmake takes it (TEXTS).
string(REPLACE ";" "," QUENLO_ZIP_TEXTS_ARGUMENT "${QUENLO_ZIP_TEXTS}")
