# The English and the Vietnamese screenshot of every view must differ: a view that shows no translated text
# (or ignores the language) fails.
foreach(view IN LISTS VIEWS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${view}_en.png ${OUT}/${view}_vi.png
                  RESULT_VARIABLE same)
  if(same EQUAL 0)
    message(FATAL_ERROR "${view}_en.png and ${view}_vi.png are the same picture")
  endif()
endforeach()
