# The committed loader movie, placed beside the build outputs under the names the hosts ship it as:
# the Mac bundle's "rdata8.dat" and the Windows resource payload BIN/137.
set(KIV_LOADER_MOVIE "${PROJECT_SOURCE_DIR}/resources/loader.swf")
configure_file("${KIV_LOADER_MOVIE}" "${CMAKE_BINARY_DIR}/rdata8.dat" COPYONLY)
configure_file("${KIV_LOADER_MOVIE}" "${CMAKE_BINARY_DIR}/bridge137.dat" COPYONLY)

# A C++ source holding the movie's bytes, for hosts that hand it over from memory.
function(kiv_embed_loader_movie target)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/LoaderMovieBytes.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -DIN=${KIV_LOADER_MOVIE} -DOUT=${out}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    DEPENDS "${KIV_LOADER_MOVIE}" "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    COMMENT "Embedding the loader movie")
  target_sources(${target} PRIVATE "${out}")
endfunction()
