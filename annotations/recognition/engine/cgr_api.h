/* The entry points of a handwriting engine library, as plain C functions.
 *
 * The viewer loads one engine library per language group by absolute path and binds these eleven
 * names; an engine that lacks any of them is not used. Every function answers 0 for success
 * unless said otherwise. A recognition context holds one input session at a time: strokes go in
 * between CgrOpenSession and CgrCloseSession, and the answers are read afterwards.
 *
 * Dictionaries are loaded from a vocabulary held in memory: the vocabulary of this engine is
 * UTF-8 text, one word a line, ending at its first zero byte. Dictionary handles are 32-bit
 * values because the session settings carry them. Answer texts are narrow strings in the
 * Windows-1252 code page, owned by the context and valid until its next session.
 */
#ifndef PAGORA_CGR_API_H
#define PAGORA_CGR_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* CGRCTX;
typedef int32_t CGRHDICT;

typedef struct {
  int16_t x;
  int16_t y;
} CGRPOINT;

/* The session settings: mode flags, 0, main dictionary, user dictionary, 0, 0. */
typedef struct {
  int32_t mode;
  int32_t reserved1;
  CGRHDICT mainDictionary;
  CGRHDICT userDictionary;
  int32_t reserved2;
  int32_t reserved3;
} CGRSETTINGS;

/* What CgrGetAnswers is asked. */
enum {
  CGR_ANSWER_WORD_COUNT = 1,        /* the number of recognised words */
  CGR_ANSWER_ALTERNATIVE_COUNT = 2, /* the number of alternatives of a word */
  CGR_ANSWER_TEXT = 3               /* the text of one alternative (a const char*) */
};

/* CgrGetDictStatus answers 1 when the dictionary has changes worth saving. */
enum { CGR_DICT_MODIFIED = 1 };

typedef uint32_t (*PFN_CgrGetRecID)(void);
typedef int (*PFN_CgrCloseContext)(CGRCTX context);
typedef int (*PFN_CgrFreeDict)(CGRHDICT* dictionary);
typedef CGRCTX (*PFN_CgrCreateContext)(void);
typedef int (*PFN_CgrLoadDict)(const char* vocabulary, CGRHDICT* dictionary);
typedef int (*PFN_CgrGetDictStatus)(int32_t* size, CGRHDICT dictionary);
typedef int (*PFN_CgrSaveDict)(char* buffer, CGRHDICT dictionary);
typedef int (*PFN_CgrOpenSession)(const CGRSETTINGS* settings, CGRCTX context);
typedef int (*PFN_CgrCloseSession)(CGRCTX context);
typedef int (*PFN_CgrRecognize)(int32_t count, const CGRPOINT* points, CGRCTX context);
/* A count for questions 1 and 2, a const char* for question 3, 0 when there is none. */
typedef intptr_t (*PFN_CgrGetAnswers)(int32_t question, int32_t word, int32_t alternative, CGRCTX context);

#ifdef __cplusplus
}
#endif

#endif
