# The on-device recogniser's domain model, made at build time into one folder the recogniser reads
# (build setting kSpeechDomainModelDir): "domain.lm", a trigram model estimated from the committed
# domain text and the dictation set's tuning sentences, and "domain.dict", the committed lexicon
# of the words cmudict lacks with the British (non-rhotic) forms of the domain text's words, made
# by a rule from their dictionary pronunciations, and "vocabulary.dict", the general dictionary
# cut down to the general model's most probable words and the words of the same texts. Any
# target linking brenk_core has it (speech_domain_model).
#
# A second folder holds the same model estimated without the tuning sentences: the recogniser's
# settings are chosen with it (bench_speech_dictation measures the tuning half on it), so the
# sentences they are chosen on are not in the model that hears them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KESTROVA_SPEECH_DOMAIN_MODEL_DIR "${PROJECT_BINARY_DIR}/speech_domain")
set(KESTROVA_SPEECH_TUNING_MODEL_DIR "${PROJECT_BINARY_DIR}/speech_domain_without_tuning" CACHE INTERNAL
    "The domain model without the tuning sentences, for bench_speech_dictation")
set(_speech_lm_script "${PROJECT_SOURCE_DIR}/scripts/domain-language-model.py")
set(_speech_lexicon_script "${PROJECT_SOURCE_DIR}/scripts/domain-lexicon.py")
set(_speech_domain_text "${PROJECT_SOURCE_DIR}/brenk_common/assets/speech/domain_text.txt")
set(_speech_tuning_text "${PROJECT_SOURCE_DIR}/tests/support/speech/dictation/tuning.txt")
set(_speech_domain_lexicon "${PROJECT_SOURCE_DIR}/brenk_common/assets/speech/domain_lexicon.dict")
set(_speech_vocabulary_script "${PROJECT_SOURCE_DIR}/scripts/domain-vocabulary.py")
set(_speech_general_dictionary "${KESTROVA_SPEECH_MODEL_DIR}/cmudict-en-us.dict")
set(_speech_general_model "${KESTROVA_SPEECH_MODEL_DIR}/en-us.lm.bin")
# The general model's words the vocabulary keeps (of 72,547), chosen on the dictation set's
# tuning half: fewer words lose common ones the dictation says, more leave words to confuse.
set(_speech_vocabulary_words 5000)

# speech_domain_folder(DIR TEXT...): DIR/domain.lm estimated from the TEXTs, DIR/domain.dict, and
# DIR/vocabulary.dict with the TEXTs' words.
function(speech_domain_folder dir)
  add_custom_command(
    OUTPUT "${dir}/domain.lm"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND Python3::Interpreter "${_speech_lm_script}" "${dir}/domain.lm" ${ARGN}
    DEPENDS "${_speech_lm_script}" ${ARGN}
    COMMENT "Estimating the speech domain language model in ${dir}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${dir}/domain.dict"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND Python3::Interpreter "${_speech_lexicon_script}" "${dir}/domain.dict" "${_speech_domain_lexicon}"
            "${_speech_general_dictionary}" "${_speech_domain_text}"
    DEPENDS "${_speech_lexicon_script}" "${_speech_domain_lexicon}" "${_speech_general_dictionary}" "${_speech_domain_text}"
    COMMENT "Writing the speech domain lexicon in ${dir}"
    VERBATIM)
  add_custom_command(
    OUTPUT "${dir}/vocabulary.dict"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND Python3::Interpreter "${_speech_vocabulary_script}" "${dir}/vocabulary.dict" ${_speech_vocabulary_words}
            "${_speech_general_model}" "${_speech_general_dictionary}" ${ARGN}
    DEPENDS "${_speech_vocabulary_script}" "${_speech_general_model}" "${_speech_general_dictionary}" ${ARGN}
    COMMENT "Writing the speech vocabulary in ${dir}"
    VERBATIM)
endfunction()

speech_domain_folder("${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}" "${_speech_domain_text}" "${_speech_tuning_text}")
speech_domain_folder("${KESTROVA_SPEECH_TUNING_MODEL_DIR}" "${_speech_domain_text}")
add_custom_target(speech_domain_model
  DEPENDS "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.lm" "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/domain.dict"
          "${KESTROVA_SPEECH_DOMAIN_MODEL_DIR}/vocabulary.dict"
          "${KESTROVA_SPEECH_TUNING_MODEL_DIR}/domain.lm" "${KESTROVA_SPEECH_TUNING_MODEL_DIR}/domain.dict"
          "${KESTROVA_SPEECH_TUNING_MODEL_DIR}/vocabulary.dict")
