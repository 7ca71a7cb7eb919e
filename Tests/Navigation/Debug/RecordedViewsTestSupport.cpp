/*
 * Builds inputs for the recorded-view tests and reads back what was drawn. Points become a tile
 * record and markers become actors. Drawn entries make a round trip through the JSON export and
 * its import before they are counted, so a count also vouches for a readable export. A kind
 * without entries gets no key in the counts.
 */
#include "Navigation/Debug/RecordedViewsTestSupport.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <nlohmann/json.hpp>

FKestruneTileData MakeRecord(std::initializer_list<FRecordedPoint> Points)
{
	FKestruneTileData Record;
	for (const FRecordedPoint& Point : Points)
	{
		// The point's one tile fills all three tile arguments.
		Record.AddTraceResult(Point.From, Point.From, Point.From, Point.Impact, Point.Normal, Point.Type, Point.Surface, Point.TracedFrom,
			Point.Complexity);
	}
	return Record;
}

FExportCounts ExportCounts(const FDebugDrawRecorder& Recorder)
{
	const FString Text = Recorder.ExportJson();
	const nlohmann::json Export = nlohmann::json::parse(std::string(*Text));
	// The import checks the columns; a broken export fails here rather than in the browser view.
	TArray<FDebugDrawEntry> Imported;
	FString Error;
	EXPECT_TRUE(FDebugDrawRecorder::ImportFrom(Export, Imported, &Error)) << *Error;
	EXPECT_EQ(Imported.Num(), Recorder.Num());
	FExportCounts Counts;
	for (auto It = Export.begin(); It != Export.end(); ++It)
	{
		// One thickness per entry.
		if (It.value().is_object() && It.value().contains("thickness") && !It.value()["thickness"].empty())
		{
			Counts[It.key()] = int(It.value()["thickness"].size());
		}
	}
	return Counts;
}

AActor* SpawnMarker(UWorld* World, const FVector& Location)
{
	AActor* Actor = World->SpawnActor<AActor>();
	USceneComponent* Root = NewObject<USceneComponent>(Actor);
	Actor->SetRootComponent(Root);
	Root->RegisterComponent();
	// An actor's location lives in its root component, so this has to follow SetRootComponent.
	Actor->SetActorLocation(Location);
	return Actor;
}
