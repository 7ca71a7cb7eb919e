/*
 * Turns log calls into finished lines: a message is formatted, handed to the live captures, then
 * given a UTC time and frame prefix and written to standard output. Categories join a locked
 * registry when constructed and leave it when destroyed; changing a verbosity by name walks that
 * registry. The registry and the output have separate locks. Fatal messages take the same path,
 * then flush and abort.
 */
#include "Core/Logging/Log.h"

#include "Core/Logging/LogCapture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/time.h>
#include <vector>

DEFINE_LOG_CATEGORY(LogTemp)
DEFINE_LOG_CATEGORY(LogCore)
DEFINE_LOG_CATEGORY(LogOutputDevice)
DEFINE_LOG_CATEGORY(LogConsoleResponse)
DEFINE_LOG_CATEGORY(LogConsoleManager)
DEFINE_LOG_CATEGORY(LogConfig)

namespace
{
	const TCHAR* const GVerbosityNames[] = {
		TEXT("NoLogging"), TEXT("Fatal"), TEXT("Error"), TEXT("Warning"), TEXT("Display"), TEXT("Log"), TEXT("Verbose"), TEXT("VeryVerbose"),
	};

	// Categories by registration order. Leaked on purpose: categories and log lines outlive the
	// static destructors of other translation units.
	struct FCategoryRegistry
	{
		// Guards Categories. It is not recursive, so code holding it must not call FindCategory or
		// construct a category.
		std::mutex Mutex;
		std::vector<FLogCategoryBase*> Categories;
	};

	FCategoryRegistry& GetRegistry()
	{
		// Built on first use, so a category constructed in another translation unit before this
		// file's globals still finds it.
		static FCategoryRegistry* Registry = new FCategoryRegistry();
		return *Registry;
	}

	struct FOutputState
	{
		std::mutex Mutex; // serialises whole lines on standard output
		std::atomic<uint64> FrameNumber{0};
		std::atomic<bool> bStdout{true};
	};

	FOutputState& GetOutput()
	{
		// Never freed, so a line logged during static destruction still has its lock and flags.
		static FOutputState* State = new FOutputState();
		return *State;
	}

	// Tries a 512-byte stack buffer first and allocates for the full length only when that is too
	// small. The reported length leaves out the terminator, so 511 characters fit and 512 need the
	// second pass.
	std::string FormatV(const TCHAR* Format, va_list Args)
	{
		va_list Copy;
		// Formatting uses up a va_list, so the first pass works on a copy and Args stays valid for
		// the second.
		va_copy(Copy, Args);
		char Stack[512];
		const int Needed = std::vsnprintf(Stack, sizeof(Stack), Format, Copy);
		va_end(Copy);
		if (Needed < 0)
		{
			// After a formatting error the raw format string stands in for the message.
			return std::string(Format);
		}
		if (static_cast<size_t>(Needed) < sizeof(Stack))
		{
			return std::string(Stack, static_cast<size_t>(Needed));
		}
		// The extra byte holds the terminator vsnprintf writes; the resize below removes it again.
		std::string Result(static_cast<size_t>(Needed) + 1, '\0');
		std::vsnprintf(Result.data(), Result.size(), Format, Args);
		Result.resize(static_cast<size_t>(Needed));
		return Result;
	}

	// Applies no category filter, so callers must have checked the verbosity before coming here.
	void Emit(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const std::string& Message)
	{
		const ELogVerbosity::Type Level = static_cast<ELogVerbosity::Type>(Verbosity & ELogVerbosity::VerbosityMask);
		// Comes before the standard output check, because captures must receive lines while output
		// is switched off.
		KestruneLogCapturePrivate::Record(Category.GetCategoryName(), Level, Message);

		FOutputState& Output = GetOutput();
		const bool bToStdout = Output.bStdout.load(std::memory_order_relaxed);
		// Fatal continues even with output off, since it still has to reach standard error below.
		if (!bToStdout && Level != ELogVerbosity::Fatal)
		{
			return;
		}

		timeval Now{};
		gettimeofday(&Now, nullptr);
		tm Utc{};
		gmtime_r(&Now.tv_sec, &Utc);
		char Prefix[64];
		// Frame 12007 prints as [  7], because only the last three digits are kept; 123456
		// microseconds print as 123.
		std::snprintf(Prefix, sizeof(Prefix), "[%04d.%02d.%02d-%02d.%02d.%02d:%03d][%3d]", Utc.tm_year + 1900, Utc.tm_mon + 1, Utc.tm_mday,
			Utc.tm_hour, Utc.tm_min, Utc.tm_sec, static_cast<int>(Now.tv_usec / 1000),
			static_cast<int>(Output.FrameNumber.load(std::memory_order_relaxed) % 1000));

		std::string Line;
		Line.reserve(Message.size() + 96);
		Line += Prefix;
		Line += Category.GetCategoryName();
		Line += ": ";
		if (Level != ELogVerbosity::Log)
		{
			Line += ToString(Level);
			Line += ": ";
		}
		Line += Message;
		Line += '\n';

		// The line is complete before the lock is taken, so the lock covers only the writes and
		// keeps lines from different threads whole.
		std::lock_guard Lock(Output.Mutex);
		if (bToStdout)
		{
			std::fwrite(Line.data(), 1, Line.size(), stdout);
			// Lower values are more severe, so this flushes Fatal, Error and Warning; less severe
			// lines may wait in the stdio buffer.
			if (Level <= ELogVerbosity::Warning)
			{
				std::fflush(stdout);
			}
		}
		if (Level == ELogVerbosity::Fatal)
		{
			// The reason the process stops is also on standard error, where crash reports are read.
			std::fwrite(Line.data(), 1, Line.size(), stderr);
			std::fflush(stderr);
		}
	}
}

const TCHAR* ToString(ELogVerbosity::Type Verbosity)
{
	// The mask leaves 0 to 15 but the table holds 8 names, so 8 to 15 take the fallback.
	const uint8 Level = Verbosity & ELogVerbosity::VerbosityMask;
	return Level < ELogVerbosity::NumVerbosity ? GVerbosityNames[Level] : TEXT("UnknownVerbosity");
}

bool TryParseLogVerbosity(const TCHAR* Text, ELogVerbosity::Type& OutVerbosity)
{
	if (Text == nullptr)
	{
		return false;
	}
	for (uint8 Level = 0; Level < ELogVerbosity::NumVerbosity; ++Level)
	{
		if (strcasecmp(Text, GVerbosityNames[Level]) == 0)
		{
			OutVerbosity = static_cast<ELogVerbosity::Type>(Level);
			return true;
		}
	}
	// All shares its value with VeryVerbose and has no table entry, so it needs its own test.
	if (strcasecmp(Text, TEXT("All")) == 0)
	{
		OutVerbosity = ELogVerbosity::All;
		return true;
	}
	return false;
}

// Starts at the lower of the two verbosities: a Verbose default with a compile-time limit of Log
// starts at Log. The name pointer is kept, not copied, so the text must outlive the category.
FLogCategoryBase::FLogCategoryBase(const TCHAR* InCategoryName, ELogVerbosity::Type InDefaultVerbosity,
	ELogVerbosity::Type InCompileTimeVerbosity)
	: CategoryName(InCategoryName)
	, DefaultVerbosity(InDefaultVerbosity)
	, CompileTimeVerbosity(InCompileTimeVerbosity)
	, Verbosity(static_cast<uint8>(InDefaultVerbosity <= InCompileTimeVerbosity ? InDefaultVerbosity : InCompileTimeVerbosity))
{
	FCategoryRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	Registry.Categories.push_back(this);
}

FLogCategoryBase::~FLogCategoryBase()
{
	FCategoryRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	std::erase(Registry.Categories, this);
}

void FLogCategoryBase::SetVerbosity(ELogVerbosity::Type NewVerbosity)
{
	uint8 Level = NewVerbosity & ELogVerbosity::VerbosityMask;
	// An unknown level becomes All before the compile-time limit applies: 9 becomes 7, then 5 if
	// the category is compiled at Log.
	if (Level >= ELogVerbosity::NumVerbosity)
	{
		Level = ELogVerbosity::All;
	}
	if (Level > CompileTimeVerbosity)
	{
		Level = CompileTimeVerbosity;
	}
	Verbosity.store(Level, std::memory_order_relaxed);
}

FLogCategoryBase* FLogManager::FindCategory(const TCHAR* CategoryName)
{
	if (CategoryName == nullptr)
	{
		return nullptr;
	}
	FCategoryRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	for (FLogCategoryBase* Category : Registry.Categories)
	{
		if (strcasecmp(Category->GetCategoryName(), CategoryName) == 0)
		{
			return Category;
		}
	}
	return nullptr;
}

bool FLogManager::SetCategoryVerbosity(const TCHAR* CategoryName, ELogVerbosity::Type Verbosity)
{
	if (CategoryName == nullptr)
	{
		return false;
	}
	bool bFound = false;
	FCategoryRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	// Doesn't stop at the first match, because DEFINE_LOG_CATEGORY_STATIC lets several source
	// files define categories with the same name.
	for (FLogCategoryBase* Category : Registry.Categories)
	{
		if (strcasecmp(Category->GetCategoryName(), CategoryName) == 0)
		{
			Category->SetVerbosity(Verbosity);
			bFound = true;
		}
	}
	return bFound;
}

// Splits the arguments on whitespace, then finds the category and optionally changes it. A
// category name alone changes nothing and just reports the current verbosity.
bool FLogManager::ProcessLogCommand(const TCHAR* Arguments)
{
	std::vector<std::string> Tokens;
	{
		std::string Current;
		for (const TCHAR* It = Arguments ? Arguments : TEXT(""); *It; ++It)
		{
			if (*It == ' ' || *It == '\t' || *It == '\r' || *It == '\n')
			{
				if (!Current.empty())
				{
					Tokens.push_back(std::move(Current));
					// A moved-from string has unspecified contents, so it is emptied before the
					// next token is collected.
					Current.clear();
				}
			}
			else
			{
				Current += *It;
			}
		}
		// The last token usually has no whitespace after it to end it.
		if (!Current.empty())
		{
			Tokens.push_back(std::move(Current));
		}
	}

	if (Tokens.empty() || Tokens.size() > 2)
	{
		UE_LOG(LogConsoleResponse, Warning, TEXT("Usage: Log <Category> [<Verbosity>|Default]"));
		return false;
	}

	FLogCategoryBase* Category = FindCategory(Tokens[0].c_str());
	if (Category == nullptr)
	{
		UE_LOG(LogConsoleResponse, Warning, TEXT("Log: no log category named '%s'."), Tokens[0].c_str());
		return false;
	}

	if (Tokens.size() == 2)
	{
		if (strcasecmp(Tokens[1].c_str(), TEXT("Default")) == 0)
		{
			// Goes by name rather than through Category, so that every category sharing the name
			// changes. FindCategory has already released the registry lock, which this call takes
			// again.
			SetCategoryVerbosity(Tokens[0].c_str(), Category->GetDefaultVerbosity());
		}
		else
		{
			ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
			if (!TryParseLogVerbosity(Tokens[1].c_str(), Verbosity))
			{
				UE_LOG(LogConsoleResponse, Warning, TEXT("Log: '%s' is not a verbosity (NoLogging, Fatal, Error, Warning, Display, Log, Verbose, VeryVerbose, All, Default)."),
					Tokens[1].c_str());
				return false;
			}
			SetCategoryVerbosity(Tokens[0].c_str(), Verbosity);
		}
	}
	// Reads the verbosity back after clamping: asking for Verbose on a category compiled at Log
	// reports Log.
	UE_LOG(LogConsoleResponse, Display, TEXT("%s %s"), Category->GetCategoryName(), ToString(Category->GetVerbosity()));
	return true;
}

void FLogManager::ForEachCategory(const std::function<void(FLogCategoryBase& Category)>& Visitor)
{
	FCategoryRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	for (FLogCategoryBase* Category : Registry.Categories)
	{
		Visitor(*Category);
	}
}

void FLogManager::SetFrameNumber(uint64 FrameNumber)
{
	// Relaxed order is enough because the number only labels lines; no other data is published
	// through it.
	GetOutput().FrameNumber.store(FrameNumber, std::memory_order_relaxed);
}

uint64 FLogManager::GetFrameNumber()
{
	return GetOutput().FrameNumber.load(std::memory_order_relaxed);
}

void FLogManager::SetStdoutEnabled(bool bEnabled)
{
	GetOutput().bStdout.store(bEnabled, std::memory_order_relaxed);
}

void FLogManager::Flush()
{
	FOutputState& Output = GetOutput();
	std::lock_guard Lock(Output.Mutex);
	std::fflush(stdout);
}

namespace KestruneLogPrivate
{
	void Logf(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
	{
		va_list Args;
		va_start(Args, Format);
		std::string Message = FormatV(Format, Args);
		va_end(Args);
		Emit(Category, Verbosity, Message);
	}

	// Checks the category's verbosity itself, unlike Logf, which relies on UE_LOG having done so.
	// Fatal skips that check and doesn't return.
	void LogText(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
	{
		if ((Verbosity & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal)
		{
			Emit(Category, ELogVerbosity::Fatal, Message ? Message : "");
			FLogManager::Flush();
			std::fflush(stderr);
			std::abort();
		}
		if (!Category.IsSuppressed(Verbosity))
		{
			Emit(Category, Verbosity, Message ? Message : "");
		}
	}

	void LogfFatal(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const TCHAR* Format, ...)
	{
		va_list Args;
		va_start(Args, Format);
		std::string Message = FormatV(Format, Args);
		va_end(Args);
		Message += " [File:";
		Message += File ? File : "?";
		Message += "] [Line: ";
		Message += std::to_string(Line);
		Message += "]";
		Emit(Category, ELogVerbosity::Fatal, Message);
		// abort need not flush stdio buffers, so less severe lines still waiting there could be
		// lost without this. Emit has released the output lock by now, so Flush can take it.
		FLogManager::Flush();
		std::fflush(stderr);
		std::abort();
	}
}
