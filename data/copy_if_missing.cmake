# Copies SOURCE to TARGET unless TARGET exists: the game keeps its settings in the options
# file, so a rebuild does not reset them.
if(NOT EXISTS ${TARGET})
  configure_file(${SOURCE} ${TARGET} COPYONLY)
endif()
