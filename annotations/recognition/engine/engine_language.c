/* The traineddata language of one engine library, set by its build. */
const char* const CgrEngineLanguage = CGR_ENGINE_LANGUAGE;
