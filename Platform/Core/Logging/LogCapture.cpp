/*
 * Copies each emitted log line into every live capture and answers queries on what was recorded.
 * Captures join a global list when constructed and leave it when destroyed. Recording takes the
 * list lock first, then the capture's own lock; queries take only the latter.
 */
#include "Core/Logging/LogCapture.h"

#include <algorithm>
#include <vector>

// The friend through which the free Record function below reaches the private member.
struct FLogCaptureAccess
{
	static void Record(FScopedLogCapture& Capture, const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::string& Message)
	{
		Capture.Record(Category, Verbosity, Message);
	}
};

namespace
{
	struct FCaptureRegistry
	{
		std::mutex Mutex;
		std::vector<FScopedLogCapture*> Captures;
		// Live captures that silence output. With two of them, destroying one leaves 1 and output
		// stays off; the step to 0 restores it.
		int32 NumSilencing = 0;
	};

	FCaptureRegistry& GetCaptures()
	{
		static FCaptureRegistry* Registry = new FCaptureRegistry();
		return *Registry;
	}
}

namespace KestruneLogCapturePrivate
{
	void Record(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::string& Message)
	{
		FCaptureRegistry& Registry = GetCaptures();
		// Held during delivery so that no capture can be destroyed midway, as its destructor needs
		// this lock. Logging from inside the loop would therefore deadlock.
		std::lock_guard Lock(Registry.Mutex);
		for (FScopedLogCapture* Capture : Registry.Captures)
		{
			FLogCaptureAccess::Record(*Capture, Category, Verbosity, Message);
		}
	}
}

FScopedLogCapture::FScopedLogCapture(bool bEchoToStdout)
	: bSilenced(!bEchoToStdout)
{
	FCaptureRegistry& Registry = GetCaptures();
	std::lock_guard Lock(Registry.Mutex);
	Registry.Captures.push_back(this);
	if (bSilenced && Registry.NumSilencing++ == 0)
	{
		FLogManager::SetStdoutEnabled(false);
	}
}

FScopedLogCapture::~FScopedLogCapture()
{
	FCaptureRegistry& Registry = GetCaptures();
	std::lock_guard Lock(Registry.Mutex);
	std::erase(Registry.Captures, this);
	if (bSilenced && --Registry.NumSilencing == 0)
	{
		FLogManager::SetStdoutEnabled(true);
	}
}

void FScopedLogCapture::Record(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::string& Message)
{
	// Built before locking, to keep the locked section short.
	FCapturedLogLine Line;
	Line.Category = FName(Category);
	Line.Verbosity = Verbosity;
	Line.Message = FString(Message.c_str());
	std::lock_guard Lock(Mutex);
	Lines.Add(std::move(Line));
}

TArray<FCapturedLogLine> FScopedLogCapture::GetLines() const
{
	std::lock_guard Lock(Mutex);
	return Lines;
}

int32 FScopedLogCapture::Num() const
{
	std::lock_guard Lock(Mutex);
	return Lines.Num();
}

void FScopedLogCapture::Clear()
{
	std::lock_guard Lock(Mutex);
	Lines.Reset();
}

int32 FScopedLogCapture::Count(FName Category, ELogVerbosity::Type Verbosity, const TCHAR* Substring) const
{
	const std::string_view Needle(Substring ? Substring : "");
	std::lock_guard Lock(Mutex);
	int32 Result = 0;
	for (const FCapturedLogLine& Line : Lines)
	{
		if (!Category.IsNone() && Line.Category != Category)
		{
			continue;
		}
		if (Verbosity != ELogVerbosity::NoLogging && Line.Verbosity != Verbosity)
		{
			continue;
		}
		if (!Needle.empty() && std::string_view(*Line.Message).find(Needle) == std::string_view::npos)
		{
			continue;
		}
		++Result;
	}
	return Result;
}

FString FScopedLogCapture::ToString() const
{
	std::lock_guard Lock(Mutex);
	FString Result;
	for (const FCapturedLogLine& Line : Lines)
	{
		Result += Line.Category.ToString();
		Result += TEXT(": ");
		// The :: is needed: inside this class, plain ToString finds the member, which takes no
		// argument.
		Result += ::ToString(Line.Verbosity);
		Result += TEXT(": ");
		Result += Line.Message;
		Result += TEXT("\n");
	}
	return Result;
}
