/*
 * Holds the out-of-line half of the assertion macros, which call in here once their expression has
 * come out false. The check functions log a fatal line and do not return. The ensure functions
 * first ask whether this failure should be reported, then log and count it, and hand false back to
 * the expression they end. Reporting once per call site rests on a global generation number
 * compared with the one stamped on each site, so a reset needs no list of sites.
 */
#include "Core/Misc/AssertionMacros.h"

#include "Core/Logging/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
	// Call sites remember the generation in which they last reported; a reset starts a new one.
	std::atomic<uint32> GEnsureGeneration{1};
	// Relaxed ordering is enough for this counter, because no other data is published through it.
	std::atomic<int32> GNumEnsuresFired{0};

	// Formats in two passes: the first only measures, the second writes. An empty result and a
	// formatting error both give an empty string.
	std::string FormatV(const TCHAR* Format, va_list Args)
	{
		// Measuring uses up a va_list, so it works on a copy and leaves Args fresh for the second
		// pass.
		va_list Copy;
		va_copy(Copy, Args);
		const int Needed = std::vsnprintf(nullptr, 0, Format, Copy);
		va_end(Copy);
		if (Needed <= 0)
		{
			return std::string();
		}
		// The extra byte is for the terminator vsnprintf writes, and the resize below drops it:
		// "%d" with 42 needs 2, gets 3 bytes and ends at length 2.
		std::string Result(static_cast<size_t>(Needed) + 1, '\0');
		std::vsnprintf(Result.data(), Result.size(), Format, Args);
		Result.resize(static_cast<size_t>(Needed));
		return Result;
	}

	// An always-reporting site returns before the stamp is touched.
	bool ShouldReport(FEnsureCallSite& Site, bool bAlways)
	{
		if (bAlways)
		{
			return true;
		}
		const uint32 Generation = GEnsureGeneration.load(std::memory_order_acquire);
		// Stamping and testing are one atomic step, so when several threads fail at the same site
		// only one sees the old stamp and reports. Sites start at 0 and the generation at 1, so a
		// first failure differs and reports.
		return Site.FiredGeneration.exchange(Generation, std::memory_order_acq_rel) != Generation;
	}

	void ReportEnsure(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const std::string* Message)
	{
		GNumEnsuresFired.fetch_add(1, std::memory_order_relaxed);
		UE_LOG(LogOutputDevice, Error, TEXT("Ensure condition failed: %s [File:%s] [Line: %d]"), Expression, File, Line);
		if (Message != nullptr && !Message->empty())
		{
			UE_LOG(LogOutputDevice, Error, TEXT("%s"), Message->c_str());
		}
	}
}

int32 FDebug::GetNumEnsuresFired()
{
	return GNumEnsuresFired.load(std::memory_order_relaxed);
}

void FDebug::ResetEnsures()
{
	// Stamps stay as they are; moving from generation 1 to 2 makes a site stamped 1 report again.
	GEnsureGeneration.fetch_add(1, std::memory_order_acq_rel);
	GNumEnsuresFired.store(0, std::memory_order_relaxed);
}

namespace KestruneAssertPrivate
{
	void CheckFailed(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line)
	{
		KestruneLogPrivate::LogfFatal(LogOutputDevice, File, Line, TEXT("Assertion failed: %s"), Expression);
	}

	void CheckFailedf(const ANSICHAR* Expression, const ANSICHAR* File, int32 Line, const TCHAR* Format, ...)
	{
		va_list Args;
		va_start(Args, Format);
		const std::string Message = FormatV(Format, Args);
		va_end(Args);
		// The message is passed as an argument rather than as the format, so percent signs in it
		// are printed literally.
		KestruneLogPrivate::LogfFatal(LogOutputDevice, File, Line, TEXT("Assertion failed: %s %s"), Expression, Message.c_str());
	}

	bool EnsureFailed(FEnsureCallSite& Site, bool bAlways, const ANSICHAR* Expression, const ANSICHAR* File, int32 Line)
	{
		if (ShouldReport(Site, bAlways))
		{
			ReportEnsure(Expression, File, Line, nullptr);
		}
		return false;
	}

	bool EnsureFailedf(FEnsureCallSite& Site, bool bAlways, const ANSICHAR* Expression, const ANSICHAR* File, int32 Line,
		const TCHAR* Format, ...)
	{
		// Asked before formatting, so a repeated failure that stays silent does not pay for
		// building the message.
		if (!ShouldReport(Site, bAlways))
		{
			return false;
		}
		va_list Args;
		va_start(Args, Format);
		const std::string Message = FormatV(Format, Args);
		va_end(Args);
		ReportEnsure(Expression, File, Line, &Message);
		return false;
	}
}
