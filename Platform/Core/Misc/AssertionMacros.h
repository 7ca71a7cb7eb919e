// check / verify / checkNoEntry (fatal) and ensure / ensureMsgf / ensureAlways (non-fatal).
//
// A failed check logs "Assertion failed: <expression> [File:...] [Line: N]" (and its message) as a
// Fatal line on LogOutputDevice, flushes and aborts. checks are compiled in every build of ours; the
// expression of verify is evaluated even where checks would be compiled out. checkSlow is compiled
// only with DO_GUARD_SLOW.
//
// ensure(X) evaluates X and returns it. The first time a given call site fails in a run it logs an
// Error line "Ensure condition failed: <expression> [File:...] [Line: N]" followed by the message,
// and counts it; later failures of that call site are silent. ensureAlways reports every failure.
// FDebug lets tests observe the count and forget which call sites have fired. Thread-safe.
//
// Formats are printf-style, as for UE_LOG.
//
// Leaves out: call stacks, crash reports, debugger breaks.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>

// check and verify are macros, as in the engine: a header that names a function check or verify must
// be included before this one. fmt's core header does (fmt/ranges.h too; include it first if needed).
#include <fmt/core.h>

#ifndef DO_CHECK
#define DO_CHECK 1
#endif
#ifndef DO_GUARD_SLOW
#define DO_GUARD_SLOW 0
#endif
#ifndef DO_ENSURE
#define DO_ENSURE 1
#endif

struct FDebug
{
	// Ensure reports (first failures of a call site, plus every ensureAlways failure) since the
	// start of the run or the last ResetEnsures.
	static int32 GetNumEnsuresFired();

	// Zeroes the count and lets every call site report once more.
	static void ResetEnsures();
};

// One call site of ensure. Constant-initialised, so the per-site static costs nothing until it fails.
struct FEnsureCallSite
{
	std::atomic<uint32> FiredGeneration{0};
};

namespace KestruneAssertPrivate
{
	[[noreturn]] void CheckFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line);
	[[noreturn]] void CheckFailedf(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const TCHAR* Format, ...)
		__attribute__((format(printf, 4, 5)));

	// Both return false, so that they can end an ensure expression.
	bool EnsureFailed(FEnsureCallSite& Site, bool bAlways, const ANSICHAR* Expression, const ANSICHAR* File, int32 Line);
	bool EnsureFailedf(FEnsureCallSite& Site, bool bAlways, const ANSICHAR* Expression, const ANSICHAR* File, int32 Line,
		const TCHAR* Format, ...) __attribute__((format(printf, 6, 7)));
}

#if DO_CHECK
#define check(Expr) \
	do \
	{ \
		if (UNLIKELY(!(Expr))) \
		{ \
			::KestruneAssertPrivate::CheckFailed(#Expr, __FILE__, __LINE__); \
		} \
	} while (false)
#define checkf(Expr, Format, ...) \
	do \
	{ \
		if (UNLIKELY(!(Expr))) \
		{ \
			::KestruneAssertPrivate::CheckFailedf(#Expr, __FILE__, __LINE__, Format __VA_OPT__(, ) __VA_ARGS__); \
		} \
	} while (false)
#define verify(Expr) check(Expr)
#define verifyf(Expr, Format, ...) checkf(Expr, Format __VA_OPT__(, ) __VA_ARGS__)
#define checkNoEntry() ::KestruneAssertPrivate::CheckFailed("Enclosing block should never be called", __FILE__, __LINE__)
#define unimplemented() ::KestruneAssertPrivate::CheckFailed("Unimplemented function called", __FILE__, __LINE__)
#define checkCode(Code) \
	do \
	{ \
		Code; \
	} while (false)
#else
#define check(Expr) \
	do \
	{ \
	} while (false)
#define checkf(Expr, Format, ...) \
	do \
	{ \
	} while (false)
#define verify(Expr) \
	do \
	{ \
		(void)(Expr); \
	} while (false)
#define verifyf(Expr, Format, ...) verify(Expr)
#define checkNoEntry() \
	do \
	{ \
	} while (false)
#define unimplemented() \
	do \
	{ \
	} while (false)
#define checkCode(Code) \
	do \
	{ \
	} while (false)
#endif

#if DO_GUARD_SLOW
#define checkSlow(Expr) check(Expr)
#define checkfSlow(Expr, Format, ...) checkf(Expr, Format __VA_OPT__(, ) __VA_ARGS__)
#else
#define checkSlow(Expr) \
	do \
	{ \
	} while (false)
#define checkfSlow(Expr, Format, ...) \
	do \
	{ \
	} while (false)
#endif

#if DO_ENSURE
// The lambda only gives each call site its own static; the message arguments are evaluated in the
// calling function (so that __FUNCTION__ names it).
#define KESTRUNE_ENSURE_SITE() \
	[]() -> ::FEnsureCallSite& { \
		static ::FEnsureCallSite KestruneEnsureSite; \
		return KestruneEnsureSite; \
	}()
#define KESTRUNE_ENSURE_IMPL(bAlways, Expr) \
	(LIKELY(!!(Expr)) || ::KestruneAssertPrivate::EnsureFailed(KESTRUNE_ENSURE_SITE(), bAlways, #Expr, __FILE__, __LINE__))
#define KESTRUNE_ENSURE_MSG_IMPL(bAlways, Expr, Format, ...) \
	(LIKELY(!!(Expr)) \
		|| ::KestruneAssertPrivate::EnsureFailedf(KESTRUNE_ENSURE_SITE(), bAlways, #Expr, __FILE__, __LINE__, Format __VA_OPT__(, ) __VA_ARGS__))
#define ensure(Expr) KESTRUNE_ENSURE_IMPL(false, Expr)
#define ensureMsgf(Expr, Format, ...) KESTRUNE_ENSURE_MSG_IMPL(false, Expr, Format __VA_OPT__(, ) __VA_ARGS__)
#define ensureAlways(Expr) KESTRUNE_ENSURE_IMPL(true, Expr)
#define ensureAlwaysMsgf(Expr, Format, ...) KESTRUNE_ENSURE_MSG_IMPL(true, Expr, Format __VA_OPT__(, ) __VA_ARGS__)
#else
#define ensure(Expr) (!!(Expr))
#define ensureMsgf(Expr, Format, ...) (!!(Expr))
#define ensureAlways(Expr) (!!(Expr))
#define ensureAlwaysMsgf(Expr, Format, ...) (!!(Expr))
#endif
