// The visual logger: debug shapes and texts filed per owner object and category, stamped with the
// owner's world time, for tools to read and export. It records only while recording is switched on
// (off by default); while it is off, nothing is kept and the logging macros do not even format
// their texts.
//
// Shapes: segments, locations (a point with a radius), arrows, discs (a circle facing a direction),
// boxes (axis-aligned) and plain texts, each with a colour, a thickness, a text and a verbosity.
// Leaves out: snapshots of owners, histograms, the log file format and the editor's viewer.
//
// Game thread only, like the engine's debug drawing.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Box.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/WeakObjectPtr.h"

class UObject;

enum class EVisualLogShape : uint8
{
	Segment,
	Location,
	Arrow,
	Disc,
	Box,
	Text,
};

struct FVisualLogEntry
{
	EVisualLogShape Shape = EVisualLogShape::Text;
	TWeakObjectPtr<UObject> Owner;
	// The owner's name when the entry was logged (kept for exports after the owner is gone).
	FString OwnerName;
	FName Category;
	ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
	// World time of the owner's world (0 without one).
	double WorldTime = 0.0;
	// Segment and arrow: from Start to End. Location and disc: at Start. Box: from Start (min) to End (max).
	FVector Start = FVector(0.0, 0.0, 0.0);
	FVector End = FVector(0.0, 0.0, 0.0);
	// Disc: the direction it faces.
	FVector Direction = FVector(0.0, 0.0, 1.0);
	// Location and disc radius.
	float Radius = 0.f;
	float Thickness = 0.f;
	FColor Color = FColor(255, 255, 255, 255);
	FString Text;
	// Increases by one per entry kept, from 1; exports use it to take what is new since the last one.
	uint64 Serial = 0;
};

class FVisualLogger
{
public:
	static FVisualLogger& Get();

	void SetIsRecording(bool bInRecording);
	bool IsRecording() const { return bRecording; }

	// Keeps the entry while recording (stamping its serial, owner name and world time); else drops it.
	void AddEntry(FVisualLogEntry Entry);

	void Segment(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Start, const FVector& End,
		const FColor& Color, float Thickness, const FString& Text);
	void Location(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Location, float Radius,
		const FColor& Color, float Thickness, const FString& Text);
	void Arrow(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Start, const FVector& End,
		const FColor& Color, const FString& Text);
	void Disc(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Center, const FVector& Direction,
		float Radius, const FColor& Color, float Thickness, const FString& Text);
	void Box(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FBox& Box, const FColor& Color, const FString& Text);
	void Text(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FString& Text);

	const TArray<FVisualLogEntry>& GetEntries() const { return Entries; }
	// The entries of one owner, optionally of one category only (NAME_None: every category).
	TArray<FVisualLogEntry> GetEntriesFor(const UObject* Owner, FName Category = NAME_None) const;
	// The entries kept after the one with serial AfterSerial (0: all of them).
	TArray<FVisualLogEntry> GetEntriesSince(uint64 AfterSerial) const;
	uint64 GetLastSerial() const { return NextSerial - 1; }
	void Clear();

private:
	TArray<FVisualLogEntry> Entries;
	uint64 NextSerial = 1;
	bool bRecording = false;
};

// Logging macros. The category is a log category object (LogTemp, LogStateTree, ...), the verbosity a
// verbosity name; formats are printf-style like UE_LOG. Nothing is evaluated while not recording.
#define UE_VLOG_ACTIVE() (::FVisualLogger::Get().IsRecording())

#define UE_VLOG(Owner, CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if (UE_VLOG_ACTIVE()) \
		{ \
			::FVisualLogger::Get().Text((Owner), FName((CategoryName).GetCategoryName()), ::ELogVerbosity::Verbosity, \
				FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (false)

#define UE_VLOG_SEGMENT_THICK(Owner, CategoryName, Verbosity, SegmentStart, SegmentEnd, Color, Thickness, Format, ...) \
	do \
	{ \
		if (UE_VLOG_ACTIVE()) \
		{ \
			::FVisualLogger::Get().Segment((Owner), FName((CategoryName).GetCategoryName()), ::ELogVerbosity::Verbosity, (SegmentStart), \
				(SegmentEnd), (Color), float(Thickness), FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (false)

#define UE_VLOG_SEGMENT(Owner, CategoryName, Verbosity, SegmentStart, SegmentEnd, Color, Format, ...) \
	UE_VLOG_SEGMENT_THICK(Owner, CategoryName, Verbosity, SegmentStart, SegmentEnd, Color, 0, Format __VA_OPT__(,) __VA_ARGS__)

#define UE_VLOG_LOCATION(Owner, CategoryName, Verbosity, LogLocation, Radius, Color, Format, ...) \
	do \
	{ \
		if (UE_VLOG_ACTIVE()) \
		{ \
			::FVisualLogger::Get().Location((Owner), FName((CategoryName).GetCategoryName()), ::ELogVerbosity::Verbosity, (LogLocation), \
				float(Radius), (Color), 0.f, FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (false)

#define UE_VLOG_ARROW(Owner, CategoryName, Verbosity, SegmentStart, SegmentEnd, Color, Format, ...) \
	do \
	{ \
		if (UE_VLOG_ACTIVE()) \
		{ \
			::FVisualLogger::Get().Arrow((Owner), FName((CategoryName).GetCategoryName()), ::ELogVerbosity::Verbosity, (SegmentStart), \
				(SegmentEnd), (Color), FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (false)

#define UE_VLOG_CIRCLE_THICK(Owner, CategoryName, Verbosity, Center, UpAxis, Radius, Color, Thickness, Format, ...) \
	do \
	{ \
		if (UE_VLOG_ACTIVE()) \
		{ \
			::FVisualLogger::Get().Disc((Owner), FName((CategoryName).GetCategoryName()), ::ELogVerbosity::Verbosity, (Center), (UpAxis), \
				float(Radius), (Color), float(Thickness), FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (false)

#define UE_VLOG_CIRCLE(Owner, CategoryName, Verbosity, Center, UpAxis, Radius, Color, Format, ...) \
	UE_VLOG_CIRCLE_THICK(Owner, CategoryName, Verbosity, Center, UpAxis, Radius, Color, 0, Format __VA_OPT__(,) __VA_ARGS__)

#define UE_VLOG_BOX(Owner, CategoryName, Verbosity, LogBox, Color, Format, ...) \
	do \
	{ \
		if (UE_VLOG_ACTIVE()) \
		{ \
			::FVisualLogger::Get().Box((Owner), FName((CategoryName).GetCategoryName()), ::ELogVerbosity::Verbosity, (LogBox), (Color), \
				FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (false)
