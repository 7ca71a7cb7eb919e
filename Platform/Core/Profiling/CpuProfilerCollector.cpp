/*
 * Turns the events held in the per-thread buffers into a flat list, per-name totals or CSV text.
 * Every query takes a fresh pass over the buffers and keeps no state here, so two calls can differ
 * while scopes are still ending. WriteCsv saves what MakeCsv builds, and MakeCsv formats what
 * GetTotals sums up.
 */
#include "Core/Profiling/CpuProfilerCollector.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Profiling/CpuProfilerBuffers.h"

#include <cstdio>
#include <map>
#include <string>

TArray<FCpuProfilerEvent> FCpuProfilerCollector::GetEvents()
{
	TArray<FCpuProfilerEvent> Result;
	Kestrune::Profiling::ForEachThreadEvents([&Result](const FCpuProfilerEvent* Events, size_t Num) {
		for (size_t Index = 0; Index < Num; ++Index)
		{
			Result.Add(Events[Index]);
		}
	});
	return Result;
}

TMap<FString, FCpuProfilerTotals> FCpuProfilerCollector::GetTotals()
{
	// Byte-wise (case-sensitive) name order, so that the output does not depend on thread timing.
	std::map<std::string, FCpuProfilerTotals> Sorted;
	Kestrune::Profiling::ForEachThreadEvents([&Sorted](const FCpuProfilerEvent* Events, size_t Num) {
		for (size_t Index = 0; Index < Num; ++Index)
		{
			// The first event of a name creates a zeroed entry. Later ones, from whichever thread,
			// add to the same entry.
			FCpuProfilerTotals& Totals = Sorted[Events[Index].Name];
			++Totals.Count;
			Totals.InclusiveSeconds += Events[Index].GetDurationSeconds();
		}
	});
	TMap<FString, FCpuProfilerTotals> Result;
	for (const auto& [Name, Totals] : Sorted)
	{
		Result.Add(FString(Name.c_str()), Totals);
	}
	return Result;
}

void FCpuProfilerCollector::Reset()
{
	Kestrune::Profiling::ResetBuffers();
}

namespace
{
// Quotes a field only if it holds a comma, quote or line break, and doubles inner quotes: a"b,c
// becomes "a""b,c".
std::string CsvField(const std::string& Text)
{
	if (Text.find_first_of(",\"\r\n") == std::string::npos)
	{
		return Text;
	}
	std::string Quoted = "\"";
	for (char Character : Text)
	{
		if (Character == '"')
		{
			Quoted += '"';
		}
		Quoted += Character;
	}
	Quoted += '"';
	return Quoted;
}
}

FString FCpuProfilerCollector::MakeCsv()
{
	std::string Csv = "Name,Count,InclusiveMs\n";
	for (const auto& Pair : GetTotals())
	{
		Csv += CsvField(std::string(*Pair.Key));
		Csv += ',';
		Csv += std::to_string(Pair.Value.Count);
		Csv += ',';
		char Milliseconds[64];
		// Seconds become milliseconds with six decimals, so 0.0015 s is written as 1.500000.
		std::snprintf(Milliseconds, sizeof(Milliseconds), "%.6f", Pair.Value.InclusiveSeconds * 1000.0);
		Csv += Milliseconds;
		Csv += '\n';
	}
	return FString(Csv.c_str());
}

bool FCpuProfilerCollector::WriteCsv(const FString& FilePath, FString* OutError)
{
	if (FFileHelper::SaveStringToFile(MakeCsv(), *FilePath))
	{
		return true;
	}
	if (OutError != nullptr)
	{
		*OutError = FString::Printf(TEXT("could not write the profiler totals to \"%s\""), *FilePath);
	}
	return false;
}
