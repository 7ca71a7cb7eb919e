// FScopedLogCapture: records every log line emitted while it is alive, on any thread, so that tests
// can assert on category, verbosity and message. Captures nest: each live capture records every line.
// Only lines that pass their category's verbosity filter are recorded (what a user would see).
//
// Leaves out: filtering at capture time (filter the recorded lines instead).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"

#include <mutex>
#include <string>

struct FCapturedLogLine
{
	FName Category;
	ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
	FString Message;
};

class FScopedLogCapture
{
public:
	// bEchoToStdout false silences standard output while the capture lives (lines are still recorded).
	explicit FScopedLogCapture(bool bEchoToStdout = true);
	~FScopedLogCapture();

	FScopedLogCapture(const FScopedLogCapture&) = delete;
	FScopedLogCapture& operator=(const FScopedLogCapture&) = delete;

	// A copy of the lines recorded so far, in emission order.
	TArray<FCapturedLogLine> GetLines() const;
	int32 Num() const;
	void Clear();

	// Lines whose message contains Substring (case-sensitive); Category NAME_None matches every
	// category, Verbosity NoLogging matches every verbosity.
	int32 Count(FName Category, ELogVerbosity::Type Verbosity, const TCHAR* Substring = TEXT("")) const;
	bool Contains(const TCHAR* Substring) const { return Count(NAME_None, ELogVerbosity::NoLogging, Substring) > 0; }
	bool Contains(FName Category, ELogVerbosity::Type Verbosity, const TCHAR* Substring) const
	{
		return Count(Category, Verbosity, Substring) > 0;
	}

	// Every recorded line as "Category: Verbosity: Message", one per line (for failure messages).
	FString ToString() const;

private:
	friend struct FLogCaptureAccess;
	void Record(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::string& Message);

	mutable std::mutex Mutex;
	TArray<FCapturedLogLine> Lines;
	bool bSilenced = false;
};

namespace KestruneLogCapturePrivate
{
	// Called by the log for every emitted line.
	void Record(const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::string& Message);
}
