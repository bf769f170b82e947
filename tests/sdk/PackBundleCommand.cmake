# Runs `zombie-data pack-bundle` and `list-bundle` on small sources: a font cut to a few characters plus a
# text's, a collection face packed whole, and sources that must stop with a clear message.
set(dir ${WORK}/pack-bundle)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
file(WRITE ${dir}/texts.txt "Dé\n一\n")  # D, e acute and a CJK ideograph DejaVu Sans lacks
set(sans /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(cjk /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)

function(pack name source expected_result expected_output)
  file(WRITE ${dir}/${name}.json "${source}")
  execute_process(COMMAND ${TOOL} pack-bundle ${dir}/${name}.json ${dir}/${name}.bundle
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL expected_result OR NOT "${output}${errors}" MATCHES "${expected_output}")
    message(FATAL_ERROR "${name}: exit code ${result}, expected ${expected_result} and \"${expected_output}\"\n"
                        "output:\n${output}\nstandard error:\n${errors}")
  endif()
endfunction()

pack(cut "{\"fonts\": [{\"name\": \"DejaVuSans\", \"file\": \"${sans}\", \"family\": \"DejaVu Sans\",
           \"characters\": {\"ranges\": [\"0041-0043\"], \"texts\": [\"texts.txt\", \"later.txt\"]}}],
         \"materials\": {\"DejaVuSans Outline\": {\"shader\": \"Text\"}}}"
     0 "later.txt does not exist.*1 characters of the texts are not in DejaVu Sans.*U\\+4E00.*5 of 6 characters.*2 assets")
execute_process(COMMAND ${TOOL} list-bundle ${dir}/cut.bundle OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT listing MATCHES "font .* face 0 +dejavusans\nmaterial .* dejavusans outline\n")
  message(FATAL_ERROR "list-bundle: exit code ${result}:\n${listing}")
endif()

pack(whole "{\"fonts\": [{\"name\": \"Sc\", \"file\": \"${cjk}\", \"face\": 2}]}" 0 "face 2 \\(Noto Sans CJK SC\\) whole")
execute_process(COMMAND ${TOOL} list-bundle ${dir}/whole.bundle OUTPUT_VARIABLE listing)
if(NOT listing MATCHES "face 2 +sc\n")
  message(FATAL_ERROR "list-bundle of a collection face:\n${listing}")
endif()
file(REMOVE ${dir}/whole.bundle)

pack(reordered "{\"fonts\": [{\"name\": \"Kr\", \"file\": \"${cjk}\", \"face\": 0, \"family\": \"Noto Sans CJK KR\"}]}"
     1 "face 0 is \"Noto Sans CJK JP\", not \"Noto Sans CJK KR\"")
pack(no_face "{\"fonts\": [{\"name\": \"X\", \"file\": \"${cjk}\", \"face\": 12}]}" 1 "has 10 faces; there is no face 12")
pack(missing "{\"fonts\": [{\"name\": \"X\", \"file\": \"/nowhere/Font.ttf\"}]}" 1 "scripts/setup installs")
pack(bad_range "{\"fonts\": [{\"name\": \"X\", \"file\": \"${sans}\", \"characters\": {\"ranges\": [\"00ZZ\"]}}]}"
     1 "range \"00ZZ\" is not hexadecimal")
pack(bad_encoding "{\"fonts\": [{\"name\": \"X\", \"file\": \"${sans}\",
                    \"characters\": {\"encodingRows\": [{\"encoding\": \"EUC-XX\", \"first\": 1, \"last\": 2}]}}]}"
     1 "EUC-XX\" is not known to iconv")
pack(empty "{}" 1 "a bundle holds 1 to 1024 assets, not 0")
if(EXISTS ${dir}/empty.bundle OR EXISTS ${dir}/reordered.bundle)
  message(FATAL_ERROR "a refused source left a bundle behind")
endif()
