# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the install is staged and before it is packed:
# every directory of the staged install is opened to every user (0755), whatever the umask of
# the one who packs; CPack makes some of them itself, with the umask applied. Debian wants
# 0755, and a package's directories that only the owner's group may read are of no use.
file(GLOB_RECURSE quenlo_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS quenlo_staged)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
