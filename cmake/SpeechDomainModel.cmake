# The on-device recogniser's domain model, made at build time into one folder the recogniser reads
# (build setting kSpeechDomainModelDir): "domain.lm", a trigram model estimated from the committed
# domain text and the dictation set's tuning sentences, and "domain.dict", the committed lexicon
# of the words cmudict lacks. Any target linking brenk_core has it (speech_domain_model).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KESTROVA_SPEECH_DOMAIN_MODEL_DIR "${PROJECT_BINARY_DIR}/speech_domain")
set(_speech_domain_script "${PROJECT_SOURCE_DIR}/scripts/domain-language-model.py")
set(_speech_domain_texts
  "${PROJECT_SOURCE_DIR}/brenk_common/assets/speech/domain_text.txt"
  "${PROJECT_SOURCE_DIR}/tests/support/speech/dictation/tuning.txt")
set(_speech_domain_lexicon "${PROJECT_SOURCE_DIR}/brenk_common/assets/speech/domain_lexicon.dict")

add_custom_command(
  OUTPUT "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.lm"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}"
  COMMAND Python3::Interpreter "${_speech_domain_script}" "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.lm"
          ${_speech_domain_texts}
  DEPENDS "${_speech_domain_script}" ${_speech_domain_texts}
  COMMENT "Estimating the speech domain language model"
  VERBATIM)
add_custom_command(
  OUTPUT "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.dict"
  COMMAND ${CMAKE_COMMAND} -E copy "${_speech_domain_lexicon}" "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.dict"
  DEPENDS "${_speech_domain_lexicon}"
  VERBATIM)
add_custom_target(speech_domain_model
  DEPENDS "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.lm" "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.dict")
