/*
 * Collects debug shapes into one process-wide list while recording is on. Each shape method fills
 * an entry through MakeEntry and hands it to AddEntry, which stamps it and appends it, so the list
 * stays in serial order. Readers take copies filtered by owner and category, or by serial to get
 * only what is new since their last read.
 */
#include "Engine/Debug/VisualLogger.h"

#include "Engine/World/World.h"
#include "Object/UObject/Object.h"

FVisualLogger& FVisualLogger::Get()
{
	static FVisualLogger Instance;
	return Instance;
}

void FVisualLogger::SetIsRecording(bool bInRecording)
{
	bRecording = bInRecording;
}

void FVisualLogger::AddEntry(FVisualLogEntry Entry)
{
	if (!bRecording)
	{
		return;
	}
	// Name and time are read now because the owner may be gone when the entry is exported. Without
	// a live owner the entry keeps the values it came with.
	if (UObject* Owner = Entry.Owner.Get())
	{
		Entry.OwnerName = Owner->GetName();
		if (const UWorld* World = Owner->GetWorld())
		{
			Entry.WorldTime = World->GetTimeSeconds();
		}
	}
	// Numbered after the recording check, so a dropped entry uses up no serial and kept entries
	// have no gaps between them.
	Entry.Serial = NextSerial++;
	Entries.Add(std::move(Entry));
}

namespace
{
	FVisualLogEntry MakeEntry(EVisualLogShape Shape, const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FColor& Color,
		const FString& Text)
	{
		FVisualLogEntry Entry;
		Entry.Shape = Shape;
		// The weak pointer takes a non-const object, hence the cast; the logger itself only asks
		// the owner for its name and world.
		Entry.Owner = const_cast<UObject*>(Owner);
		Entry.Category = Category;
		Entry.Verbosity = Verbosity;
		Entry.Color = Color;
		Entry.Text = Text;
		return Entry;
	}
}

void FVisualLogger::Segment(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Start, const FVector& End,
	const FColor& Color, float Thickness, const FString& Text)
{
	// AddEntry checks this too, for callers that pass a finished entry; checking here as well
	// avoids building an entry and copying its text only to drop it.
	if (!bRecording)
	{
		return;
	}
	FVisualLogEntry Entry = MakeEntry(EVisualLogShape::Segment, Owner, Category, Verbosity, Color, Text);
	Entry.Start = Start;
	Entry.End = End;
	Entry.Thickness = Thickness;
	AddEntry(std::move(Entry));
}

void FVisualLogger::Location(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& InLocation, float Radius,
	const FColor& Color, float Thickness, const FString& Text)
{
	if (!bRecording)
	{
		return;
	}
	FVisualLogEntry Entry = MakeEntry(EVisualLogShape::Location, Owner, Category, Verbosity, Color, Text);
	Entry.Start = InLocation;
	Entry.End = InLocation;
	Entry.Radius = Radius;
	Entry.Thickness = Thickness;
	AddEntry(std::move(Entry));
}

void FVisualLogger::Arrow(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Start, const FVector& End,
	const FColor& Color, const FString& Text)
{
	if (!bRecording)
	{
		return;
	}
	FVisualLogEntry Entry = MakeEntry(EVisualLogShape::Arrow, Owner, Category, Verbosity, Color, Text);
	Entry.Start = Start;
	Entry.End = End;
	AddEntry(std::move(Entry));
}

void FVisualLogger::Disc(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FVector& Center, const FVector& Direction,
	float Radius, const FColor& Color, float Thickness, const FString& Text)
{
	if (!bRecording)
	{
		return;
	}
	FVisualLogEntry Entry = MakeEntry(EVisualLogShape::Disc, Owner, Category, Verbosity, Color, Text);
	Entry.Start = Center;
	Entry.End = Center;
	// Stored as a unit vector, so the length passed in has no effect on the disc: (0, 0, 5) is
	// kept as (0, 0, 1).
	Entry.Direction = Direction.GetSafeNormal();
	Entry.Radius = Radius;
	Entry.Thickness = Thickness;
	AddEntry(std::move(Entry));
}

void FVisualLogger::Box(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FBox& InBox, const FColor& Color,
	const FString& Text)
{
	if (!bRecording)
	{
		return;
	}
	FVisualLogEntry Entry = MakeEntry(EVisualLogShape::Box, Owner, Category, Verbosity, Color, Text);
	Entry.Start = InBox.Min;
	Entry.End = InBox.Max;
	AddEntry(std::move(Entry));
}

void FVisualLogger::Text(const UObject* Owner, FName Category, ELogVerbosity::Type Verbosity, const FString& InText)
{
	if (!bRecording)
	{
		return;
	}
	AddEntry(MakeEntry(EVisualLogShape::Text, Owner, Category, Verbosity, FColor(255, 255, 255, 255), InText));
}

TArray<FVisualLogEntry> FVisualLogger::GetEntriesFor(const UObject* Owner, FName Category) const
{
	TArray<FVisualLogEntry> Out;
	for (const FVisualLogEntry& Entry : Entries)
	{
		// A null Owner matches the entries logged without an owner and those whose owner no longer
		// resolves.
		if (Entry.Owner.Get() == Owner && (Category.IsNone() || Entry.Category == Category))
		{
			Out.Add(Entry);
		}
	}
	return Out;
}

TArray<FVisualLogEntry> FVisualLogger::GetEntriesSince(uint64 AfterSerial) const
{
	TArray<FVisualLogEntry> Out;
	for (const FVisualLogEntry& Entry : Entries)
	{
		// The comparison is strict, so a reader passes the last serial it has seen: with entries 1
		// to 5 kept, 3 returns 4 and 5.
		if (Entry.Serial > AfterSerial)
		{
			Out.Add(Entry);
		}
	}
	return Out;
}

void FVisualLogger::Clear()
{
	// NextSerial is left alone, so a reader that stopped at serial 40 still gets the next entry,
	// 41, after a clear.
	Entries.Reset();
}
