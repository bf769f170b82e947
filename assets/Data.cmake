# The shipped binary data files, made by zombie-data from the readable sources in assets/source/. The
# outputs live in the source tree and are committed, so a checkout runs without building them; the build
# refreshes them whenever a source or the tool changes (zombie-data leaves an unchanged file untouched).
if(ZP_TESTS_ONLY OR NOT TARGET zombie-data)
  return()
endif()

set(zp_data_source ${CMAKE_CURRENT_SOURCE_DIR}/source)
set(zp_data_out ${CMAKE_CURRENT_SOURCE_DIR}/StreamingAssets)
set(zp_data_outputs "")

# zp_data_file(OUTPUT COMMAND SOURCE): one file made by one zombie-data command.
function(zp_data_file output command source)
  add_custom_command(
    OUTPUT ${output}
    COMMAND zombie-data ${command} ${source} ${output}
    # A rebuilt tool that writes the same bytes leaves the file alone; touch it so the rule is satisfied.
    COMMAND ${CMAKE_COMMAND} -E touch_nocreate ${output}
    DEPENDS zombie-data ${source}
    COMMENT "zombie-data ${command} ${source}"
    VERBATIM)
  set(zp_data_outputs ${zp_data_outputs} ${output} PARENT_SCOPE)
endfunction()

zp_data_file(${zp_data_out}/Config/data.bin config-from-json ${zp_data_source}/config.json)
if(EXISTS ${zp_data_source}/numbers.txt)
  zp_data_file(${zp_data_out}/numbers.dat templates-from-text ${zp_data_source}/numbers.txt)
endif()
if(EXISTS ${zp_data_source}/recognizer.txt)
  zp_data_file(${zp_data_out}/recognizer.dat templates-from-text ${zp_data_source}/recognizer.txt)
endif()

# Font bundles (Fonts/<LANG>.bundle): one face of Debian's fonts-noto-cjk cut to a language's everyday
# characters and to every character of its shipped texts, so a changed text file repacks its bundle.
file(GLOB zp_font_bundle_sources CONFIGURE_DEPENDS ${zp_data_source}/fonts/*.json)
file(GLOB zp_localized_texts CONFIGURE_DEPENDS ${zp_data_out}/Localizations/*.txt)
foreach(source ${zp_font_bundle_sources})
  get_filename_component(language ${source} NAME_WE)
  set(output ${zp_data_out}/Fonts/${language}.bundle)
  set(texts "")
  foreach(text ${zp_localized_texts})
    get_filename_component(text_language ${text} NAME_WE)
    if(text_language STREQUAL language)
      list(APPEND texts ${text})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND zombie-data pack-bundle ${source} ${output}
    COMMAND ${CMAKE_COMMAND} -E touch_nocreate ${output}
    DEPENDS zombie-data ${source} ${texts}
    COMMENT "zombie-data pack-bundle ${source}"
    VERBATIM)
  list(APPEND zp_data_outputs ${output})
endforeach()

add_custom_target(zp_shipped_data ALL DEPENDS ${zp_data_outputs})
