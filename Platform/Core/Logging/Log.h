// Log categories and UE_LOG.
//
// A category has a default run-time verbosity and a compile-time verbosity; a line is compiled in when
// its verbosity is at or below the compile-time one and printed when it is at or below the category's
// current run-time verbosity, which can be changed at any time and from any thread (FLogManager, or the
// console command "Log LogFoo Verbose"). Lines go to standard output as
//   [2026.01.31-12.00.00:123][  7]LogFoo: Warning: message
// (the verbosity is left out for Log, as the engine does). Fatal lines are never suppressed: they flush
// the output and abort the process.
//
// Messages are printf-style (vsnprintf: "%s" takes a const TCHAR*, as from *SomeString) and checked
// by the compiler's format checking.
//
// A category defined in a .cpp file of a static library exists only when the linker keeps that file
// (something in it is referenced); define a category next to the code that logs to it.
//
// Leaves out: log files, colours, per-thread buffering, "-LogCmds=" and structured logging.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>
#include <functional>
#include <type_traits>

namespace ELogVerbosity
{
	enum Type : uint8
	{
		NoLogging = 0,
		Fatal,
		Error,
		Warning,
		Display,
		Log,
		Verbose,
		VeryVerbose,
		All = VeryVerbose,
		NumVerbosity,
		VerbosityMask = 0xf,
	};
}

// "Warning", "VeryVerbose", ...
const TCHAR* ToString(ELogVerbosity::Type Verbosity);

// Parses a verbosity name, ignoring case ("verbose", "All", "NoLogging"). False for anything else.
bool TryParseLogVerbosity(const TCHAR* Text, ELogVerbosity::Type& OutVerbosity);

// One log category. Categories register themselves by name on construction (thread-safe) so that
// their verbosity can be changed by name; the name is compared ignoring case.
class FLogCategoryBase
{
public:
	FLogCategoryBase(const TCHAR* InCategoryName, ELogVerbosity::Type InDefaultVerbosity,
		ELogVerbosity::Type InCompileTimeVerbosity);
	~FLogCategoryBase();

	FLogCategoryBase(const FLogCategoryBase&) = delete;
	FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

	const TCHAR* GetCategoryName() const { return CategoryName; }

	bool IsSuppressed(ELogVerbosity::Type InVerbosity) const
	{
		const uint8 Level = InVerbosity & ELogVerbosity::VerbosityMask;
		return Level != ELogVerbosity::Fatal && Level > Verbosity.load(std::memory_order_relaxed);
	}

	ELogVerbosity::Type GetVerbosity() const { return static_cast<ELogVerbosity::Type>(Verbosity.load(std::memory_order_relaxed)); }
	ELogVerbosity::Type GetDefaultVerbosity() const { return DefaultVerbosity; }
	ELogVerbosity::Type GetCompileTimeVerbosity() const { return CompileTimeVerbosity; }

	// Clamped to the compile-time verbosity: lines above it do not exist in the program.
	void SetVerbosity(ELogVerbosity::Type NewVerbosity);
	void ResetVerbosityToDefault() { SetVerbosity(DefaultVerbosity); }

private:
	const TCHAR* CategoryName;
	ELogVerbosity::Type DefaultVerbosity;
	ELogVerbosity::Type CompileTimeVerbosity;
	std::atomic<uint8> Verbosity;
};

template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
struct FLogCategory : public FLogCategoryBase
{
	static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;

	explicit FLogCategory(const TCHAR* InCategoryName)
		: FLogCategoryBase(InCategoryName, InDefaultVerbosity, InCompileTimeVerbosity)
	{
	}
};

// Process-wide log state. All functions are thread-safe.
class FLogManager
{
public:
	// The first registered category of that name (ignoring case), or null.
	static FLogCategoryBase* FindCategory(const TCHAR* CategoryName);

	// Sets every category of that name. False when no such category is registered.
	static bool SetCategoryVerbosity(const TCHAR* CategoryName, ELogVerbosity::Type Verbosity);

	// Applies "LogFoo Verbose" (category and verbosity) or "LogFoo Default"; the arguments of the
	// console command "Log". Reports the outcome on LogConsoleResponse; false when not understood.
	static bool ProcessLogCommand(const TCHAR* Arguments);

	// Visits every registered category in registration order (the registry is locked meanwhile: the
	// visitor must not register or destroy categories).
	static void ForEachCategory(const std::function<void(FLogCategoryBase& Category)>& Visitor);

	// The frame number shown in every line; the engine loop sets it once per tick.
	static void SetFrameNumber(uint64 FrameNumber);
	static uint64 GetFrameNumber();

	// Standard output on or off (captures still record). On by default.
	static void SetStdoutEnabled(bool bEnabled);

	static void Flush();
};

namespace KestruneLogPrivate
{
	// Formats and emits one line that has passed the category's filter.
	void Logf(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
		__attribute__((format(printf, 3, 4)));

	// Emits an already formatted message (no printf processing).
	void LogText(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message);

	// Emits a Fatal line, flushes and aborts.
	[[noreturn]] void LogfFatal(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const TCHAR* Format, ...)
		__attribute__((format(printf, 4, 5)));

	template <typename T>
	constexpr ELogVerbosity::Type CategoryCompileTimeVerbosity()
	{
		if constexpr (requires { T::CompileTimeVerbosity; })
		{
			return T::CompileTimeVerbosity;
		}
		else
		{
			return ELogVerbosity::All;
		}
	}
}

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	extern struct FLogCategory##CategoryName : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName;

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;

#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static struct FLogCategory##CategoryName : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName;

// A category that is a static member of a class: declare inside the class, define in its .cpp.
#define DECLARE_LOG_CATEGORY_CLASS(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	struct FLogCategory##CategoryName : public ::FLogCategory<::ELogVerbosity::DefaultVerbosity, ::ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	}; \
	static FLogCategory##CategoryName CategoryName
#define DEFINE_LOG_CATEGORY_CLASS(Class, CategoryName) Class::FLogCategory##CategoryName Class::CategoryName;

// True when a line of that verbosity would be printed now.
#define UE_LOG_ACTIVE(CategoryName, Verbosity) \
	((::ELogVerbosity::Verbosity <= ::KestruneLogPrivate::CategoryCompileTimeVerbosity<std::remove_cvref_t<decltype(CategoryName)>>()) \
		&& !CategoryName.IsSuppressed(::ELogVerbosity::Verbosity))

#define UE_LOG(CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if constexpr (::ELogVerbosity::Verbosity == ::ELogVerbosity::Fatal) \
		{ \
			::KestruneLogPrivate::LogfFatal(CategoryName, __FILE__, __LINE__, Format __VA_OPT__(, ) __VA_ARGS__); \
		} \
		else if constexpr (::ELogVerbosity::Verbosity <= ::KestruneLogPrivate::CategoryCompileTimeVerbosity<std::remove_cvref_t<decltype(CategoryName)>>()) \
		{ \
			if (!CategoryName.IsSuppressed(::ELogVerbosity::Verbosity)) \
			{ \
				::KestruneLogPrivate::Logf(CategoryName, ::ELogVerbosity::Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
			} \
		} \
	} while (false)

// UE_LOG only when Condition holds (Condition is evaluated once, before the message is formatted).
#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if (Condition) \
		{ \
			UE_LOG(CategoryName, Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
		} \
	} while (false)

// Shared categories of the platform layer.
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogCore, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogOutputDevice, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogConsoleResponse, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogConsoleManager, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogConfig, Log, All)
