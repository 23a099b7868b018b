# Run by cpack after the install into its staging folder: strips the executables
# the way dh_strip does, notes and comments included.
file(GLOB_RECURSE vlq_binaries LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(binary IN LISTS vlq_binaries)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
    "${binary}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
