// Which bodies a query sees and how it reports them: responses per channel, object types, profiles,
// multi ordering, ignore lists, mobility, complex versus simple geometry, materials and face indices.

#include "Object/UObject/UObjectGlobals.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Queries/CollisionProfile.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;

namespace
{
/** A thin wall across the X axis at X, answering the given response on the Visibility channel. */
FCollisionBodyId AddWall(FTestScene& S, double X, ECollisionResponse Response, ECollisionChannel ObjectType = ECC_WorldStatic)
{
	return S.AddBox(FVector(X, 0.0, 0.0), FVector(1.0, 100.0, 100.0), WithResponse(ECC_Visibility, Response, ObjectType));
}

const FVector RayStart(0.0, 0.0, 0.0);
const FVector RayEnd(1000.0, 0.0, 0.0);
} // namespace

TEST(QueryFilter, MultiTraceReturnsTouchesByTimeThenTheFirstBlock)
{
	FTestScene S;
	// Added out of order on purpose; the touch behind the block and the farther block are dropped.
	AddWall(S, 400.0, ECR_Overlap);
	AddWall(S, 300.0, ECR_Block);
	AddWall(S, 200.0, ECR_Overlap);
	AddWall(S, 100.0, ECR_Overlap);
	AddWall(S, 600.0, ECR_Block);
	for (const bool bSweep : {false, true})
	{
		SCOPED_TRACE(bSweep ? "sphere sweep" : "line trace");
		TArray<FHitResult> Hits;
		const bool bBlocked = bSweep
			? S.World.SweepMultiByChannel(Hits, RayStart, RayEnd, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5.f))
			: S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility);
		EXPECT_TRUE(bBlocked);
		ASSERT_EQ(Hits.Num(), 3);
		const double Offset = bSweep ? 5.0 : 0.0;
		EXPECT_NEAR(Hits[0].Location.X, 99.0 - Offset, 0.01);
		EXPECT_NEAR(Hits[1].Location.X, 199.0 - Offset, 0.01);
		EXPECT_NEAR(Hits[2].Location.X, 299.0 - Offset, 0.01);
		EXPECT_FALSE(Hits[0].bBlockingHit);
		EXPECT_FALSE(Hits[1].bBlockingHit);
		EXPECT_TRUE(Hits[2].bBlockingHit);
		EXPECT_LT(Hits[0].Time, Hits[1].Time);
	}
}

TEST(QueryFilter, MultiTraceWithoutABlockReturnsTouchesAndFalse)
{
	FTestScene S;
	AddWall(S, 200.0, ECR_Overlap);
	AddWall(S, 100.0, ECR_Overlap);
	TArray<FHitResult> Hits;
	EXPECT_FALSE(S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility));
	ASSERT_EQ(Hits.Num(), 2);
	EXPECT_LT(Hits[0].Location.X, Hits[1].Location.X);
	FHitResult Single;
	EXPECT_FALSE(S.World.LineTraceSingleByChannel(Single, RayStart, RayEnd, ECC_Visibility)) << "single traces ignore touches";
	EXPECT_FALSE(S.World.LineTraceTestByChannel(RayStart, RayEnd, ECC_Visibility));
}

TEST(QueryFilter, ResponseIsTheSmallerOfBodyAndQueryResponses)
{
	struct FCase
	{
		ECollisionResponse BodyToChannel;
		ECollisionResponse QueryToObjectType;
		int32 ExpectedMultiHits;
		bool bExpectBlock;
	};
	const FCase Cases[] = {
		{ECR_Block, ECR_Block, 1, true},
		{ECR_Block, ECR_Overlap, 1, false},
		{ECR_Overlap, ECR_Block, 1, false},
		{ECR_Overlap, ECR_Overlap, 1, false},
		{ECR_Ignore, ECR_Block, 0, false},
		{ECR_Block, ECR_Ignore, 0, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "body " << int(Case.BodyToChannel) << ", query " << int(Case.QueryToObjectType));
		FTestScene S;
		S.AddBox(FVector(100.0, 0.0, 0.0), FVector(10.0, 10.0, 10.0), WithResponse(ECC_Camera, Case.BodyToChannel, ECC_WorldDynamic));
		FCollisionResponseParams QueryResponses;
		QueryResponses.CollisionResponse.SetResponse(ECC_WorldDynamic, Case.QueryToObjectType);
		TArray<FHitResult> Hits;
		EXPECT_EQ(S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Camera, FCollisionQueryParams::DefaultQueryParam, QueryResponses),
			Case.bExpectBlock);
		EXPECT_EQ(Hits.Num(), Case.ExpectedMultiHits);
		if (Hits.Num() == 1)
		{
			EXPECT_EQ(Hits[0].bBlockingHit, Case.bExpectBlock);
		}
		EXPECT_EQ(S.World.LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera, FCollisionQueryParams::DefaultQueryParam, QueryResponses),
			Case.bExpectBlock);
		const FQuat Rot = FQuat::Identity;
		const FCollisionShape Box = FCollisionShape::MakeBox(FVector(20.0, 20.0, 20.0));
		EXPECT_EQ(S.World.OverlapBlockingTestByChannel(FVector(100.0, 0.0, 0.0), Rot, ECC_Camera, Box, FCollisionQueryParams::DefaultQueryParam,
					  QueryResponses),
			Case.bExpectBlock);
		EXPECT_EQ(S.World.OverlapAnyTestByChannel(FVector(100.0, 0.0, 0.0), Rot, ECC_Camera, Box, FCollisionQueryParams::DefaultQueryParam,
					  QueryResponses),
			Case.ExpectedMultiHits > 0);
	}
}

TEST(QueryFilter, ObjectTypeQueriesSelectBodiesByType)
{
	FTestScene S;
	AddWall(S, 100.0, ECR_Ignore, ECC_Pawn);
	AddWall(S, 200.0, ECR_Ignore, ECC_WorldStatic);
	AddWall(S, 300.0, ECR_Ignore, ECC_Pawn);
	FCollisionObjectQueryParams Pawns(ECC_Pawn);

	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByObjectType(Hit, RayStart, RayEnd, Pawns)) << "responses do not matter to object-type queries";
	EXPECT_NEAR(Hit.Location.X, 99.0, 0.01);
	EXPECT_TRUE(Hit.bBlockingHit);

	TArray<FHitResult> Hits;
	EXPECT_TRUE(S.World.LineTraceMultiByObjectType(Hits, RayStart, RayEnd, Pawns));
	ASSERT_EQ(Hits.Num(), 2) << "a multi object query reports every body of the types, the static wall excluded";
	EXPECT_NEAR(Hits[1].Location.X, 299.0, 0.01);

	FCollisionObjectQueryParams Statics(FCollisionObjectQueryParams::AllStaticObjects);
	ASSERT_TRUE(S.World.LineTraceSingleByObjectType(Hit, RayStart, RayEnd, Statics));
	EXPECT_NEAR(Hit.Location.X, 199.0, 0.01);

	TArray<FOverlapResult> Overlaps;
	EXPECT_TRUE(S.World.OverlapMultiByObjectType(Overlaps, FVector(200.0, 0.0, 0.0), FQuat::Identity, Pawns, FCollisionShape::MakeSphere(150.f)));
	EXPECT_EQ(Overlaps.Num(), 2);
	EXPECT_FALSE(S.World.OverlapAnyTestByObjectType(FVector(200.0, 0.0, 0.0), FQuat::Identity, Pawns, FCollisionShape::MakeSphere(50.f)));
}

TEST(QueryFilter, ProfilesComeFromTheEngineIni)
{
	UCollisionProfile* Profiles = UCollisionProfile::Get();
	FCollisionResponseTemplate Template;
	ASSERT_TRUE(Profiles->GetProfileTemplate(FName(TEXT("BlockAll")), Template));
	EXPECT_EQ(Template.ObjectType, ECC_WorldStatic);
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(ECC_Pawn), ECR_Block);

	const ECollisionChannel Gnome = Profiles->FindChannel(FName(TEXT("Gnome")));
	EXPECT_EQ(Gnome, ECC_GameTraceChannel1);
	ASSERT_TRUE(Profiles->GetProfileTemplate(FName(TEXT("Nav_SmallCharacter")), Template));
	EXPECT_EQ(Template.ObjectType, Gnome);
	EXPECT_EQ(Template.CollisionEnabled, ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(ECC_WorldStatic), ECR_Block);
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(ECC_Pawn), ECR_Ignore);
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(Gnome), ECR_Ignore);
	EXPECT_FALSE(Profiles->GetProfileTemplate(FName(TEXT("NoSuchProfile")), Template));

	// Navigation traces see world geometry but never characters.
	FTestScene S;
	AddWall(S, 100.0, ECR_Block, Gnome);
	AddWall(S, 200.0, ECR_Block, ECC_WorldStatic);
	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByProfile(Hit, RayStart, RayEnd, FName(TEXT("Nav_SmallCharacter"))));
	EXPECT_NEAR(Hit.Location.X, 199.0, 0.01);
	EXPECT_FALSE(S.World.LineTraceTestByProfile(RayStart, RayEnd, FName(TEXT("NoSuchProfile"))));
	EXPECT_TRUE(S.World.OverlapBlockingTestByProfile(FVector(200.0, 0.0, 0.0), FQuat::Identity, FName(TEXT("Nav_SmallCharacter")),
		FCollisionShape::MakeBox(FVector(10.0, 10.0, 10.0))));
	EXPECT_FALSE(S.World.OverlapBlockingTestByProfile(FVector(100.0, 0.0, 0.0), FQuat::Identity, FName(TEXT("Nav_SmallCharacter")),
		FCollisionShape::MakeBox(FVector(10.0, 10.0, 10.0))));
}

TEST(QueryFilter, ProfileParserSkipsMalformedEntriesAndKeepsTheRest)
{
	UCollisionProfile Profiles;
	const TArray<FString> Channels = {
		TEXT("(Channel=ECC_GameTraceChannel2,DefaultResponse=ECR_Ignore,bTraceType=True,bStaticObject=False,Name=\"Ghost\")"),
		TEXT("(Channel=ECC_NoSuchChannel,DefaultResponse=ECR_Block,Name=\"Broken\")"),
	};
	const TArray<FString> Lines = {
		TEXT("(Name=\"Solid\",CollisionEnabled=QueryAndPhysics,ObjectTypeName=\"WorldStatic\",CustomResponses=((Channel=\"Pawn\",Response=ECR_Overlap)),HelpMessage=\"a, b\")"),
		TEXT("(Name=\"Unbalanced\",CollisionEnabled=QueryOnly,ObjectTypeName=\"WorldStatic\",CustomResponses=((Channel=\"Pawn\",Response=ECR_Overlap)"),
		TEXT("(Name=\"BadChannel\",CollisionEnabled=QueryOnly,ObjectTypeName=\"NoSuchType\")"),
	};
	EXPECT_EQ(Profiles.LoadFromLines(Channels, Lines), 3);
	EXPECT_EQ(Profiles.GetNumOfProfiles(), 1);
	FCollisionResponseTemplate Template;
	ASSERT_TRUE(Profiles.GetProfileTemplate(FName(TEXT("Solid")), Template));
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(ECC_Pawn), ECR_Overlap);
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(ECC_GameTraceChannel2), ECR_Ignore) << "a game channel's default response";
	EXPECT_EQ(Template.ResponseToChannels.GetResponse(ECC_Camera), ECR_Block);
	EXPECT_EQ(Template.HelpMessage, FString(TEXT("a, b")));
	EXPECT_EQ(Profiles.FindChannel(FName(TEXT("Ghost"))), ECC_GameTraceChannel2);

	// Trace types count Visibility and Camera first, then the configured trace channels.
	EXPECT_EQ(Profiles.ConvertToCollisionChannel(true, 0), ECC_Visibility);
	EXPECT_EQ(Profiles.ConvertToCollisionChannel(true, 2), ECC_GameTraceChannel2);
	EXPECT_EQ(Profiles.ConvertToCollisionChannel(true, 3), ECC_MAX);
	EXPECT_EQ(Profiles.ConvertToTraceType(ECC_GameTraceChannel2), static_cast<ETraceTypeQuery>(2));
	EXPECT_EQ(Profiles.ConvertToTraceType(ECC_Pawn), TraceTypeQuery_MAX);
	EXPECT_EQ(Profiles.ConvertToCollisionChannel(false, 2), ECC_Pawn);
	EXPECT_EQ(UCollisionProfile::Get()->ConvertToCollisionChannel(false, 6), ECC_GameTraceChannel1) << "Gnome, the configured object channel";
	EXPECT_EQ(UCollisionProfile::Get()->ConvertToObjectType(ECC_GameTraceChannel1), static_cast<EObjectTypeQuery>(6));
}

TEST(QueryFilter, IgnoreListsMobilityAndIgnoreFlags)
{
	FTestScene S;
	int ComponentTag = 0;
	int ActorTag = 0;
	FCollisionBodyDesc Near;
	Near.Filter = WithResponse(ECC_Visibility, ECR_Overlap);
	Near.Filter.Mobility = EComponentMobility::Movable;
	Near.Location = FVector(100.0, 0.0, 0.0);
	Near.SimpleElements.Add(FCollisionGeometryElement::MakeBox(FVector(1.0, 100.0, 100.0)));
	Near.Owner.ComponentKey = &ComponentTag;
	Near.Owner.ActorKey = &ActorTag;
	S.Add(Near);
	AddWall(S, 200.0, ECR_Block);

	TArray<FHitResult> Hits;
	S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility);
	EXPECT_EQ(Hits.Num(), 2);

	FCollisionQueryParams IgnoreComponent;
	IgnoreComponent.AddIgnoredComponent(reinterpret_cast<const UPrimitiveComponent*>(&ComponentTag));
	S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility, IgnoreComponent);
	EXPECT_EQ(Hits.Num(), 1);

	FCollisionQueryParams IgnoreActor(SCENE_QUERY_STAT(IgnoreActor), false, reinterpret_cast<const AActor*>(&ActorTag));
	EXPECT_EQ(IgnoreActor.TraceTag, FName(TEXT("IgnoreActor")));
	EXPECT_EQ(IgnoreActor.StatName, FName(TEXT("IgnoreActor")));
	EXPECT_EQ(FCollisionQueryParams::DefaultQueryParam.StatName, FName(TEXT("UnknownSceneQuery")));
	S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility, IgnoreActor);
	EXPECT_EQ(Hits.Num(), 1);

	FCollisionQueryParams StaticOnly;
	StaticOnly.MobilityType = EQueryMobilityType::Static;
	S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility, StaticOnly);
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_TRUE(Hits[0].bBlockingHit);

	FCollisionQueryParams DynamicOnly;
	DynamicOnly.MobilityType = EQueryMobilityType::Dynamic;
	EXPECT_FALSE(S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility, DynamicOnly));
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_FALSE(Hits[0].bBlockingHit);

	FCollisionQueryParams NoTouches;
	NoTouches.bIgnoreTouches = true;
	S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility, NoTouches);
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_TRUE(Hits[0].bBlockingHit);

	FCollisionQueryParams NoBlocks;
	NoBlocks.bIgnoreBlocks = true;
	EXPECT_FALSE(S.World.LineTraceMultiByChannel(Hits, RayStart, RayEnd, ECC_Visibility, NoBlocks));
	ASSERT_EQ(Hits.Num(), 1);
	EXPECT_FALSE(Hits[0].bBlockingHit);

	FCollisionBodyFilter Disabled = BlockAllStatic();
	Disabled.CollisionEnabled = ECollisionEnabled::PhysicsOnly;
	S.AddBox(FVector(50.0, 0.0, 0.0), FVector(1.0, 100.0, 100.0), Disabled);
	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, RayStart, RayEnd, ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 199.0, 0.01) << "bodies without query collision are invisible to queries";
}

TEST(QueryFilter, TraceComplexPicksTrianglesOverSimpleElements)
{
	FTestScene S;
	FCollisionBodyDesc Desc;
	Desc.Filter = BlockAllStatic();
	Desc.ComplexMesh = FTestScene::MakeQuad(100.0, 0.0);
	// Simple collision: a box whose top is 20 above the triangles.
	Desc.SimpleElements.Add(FCollisionGeometryElement::MakeBox(FVector(100.0, 100.0, 10.0), FVector(0.0, 0.0, 10.0)));
	S.Add(Desc);
	// A mesh with triangles only answers complex and simple queries alike.
	S.AddMesh(FTestScene::MakeQuad(100.0, 0.0), FVector(1000.0, 0.0, 0.0));

	FCollisionQueryParams Complex;
	Complex.bTraceComplex = true;
	FCollisionQueryParams Simple;
	Simple.bTraceComplex = false;
	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0), ECC_Visibility, Complex));
	EXPECT_NEAR(Hit.Location.Z, 0.0, 0.01);
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0), ECC_Visibility, Simple));
	EXPECT_NEAR(Hit.Location.Z, 20.0, 0.01);
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0), FQuat::Identity, ECC_Visibility,
		FCollisionShape::MakeSphere(10.f), Complex));
	EXPECT_NEAR(Hit.Location.Z, 10.0, 0.01);
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0), FQuat::Identity, ECC_Visibility,
		FCollisionShape::MakeSphere(10.f), Simple));
	EXPECT_NEAR(Hit.Location.Z, 30.0, 0.01);
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(1000.0, 0.0, 100.0), FVector(1000.0, 0.0, -100.0), ECC_Visibility, Simple));
	EXPECT_NEAR(Hit.Location.Z, 0.0, 0.01);
}

TEST(QueryFilter, PhysicalMaterialPerTriangleAndFaceIndex)
{
	UPhysicalMaterial* Grass = NewObject<UPhysicalMaterial>();
	UPhysicalMaterial* Rock = NewObject<UPhysicalMaterial>();
	UPhysicalMaterial* BodyMaterial = NewObject<UPhysicalMaterial>();
	Grass->SurfaceType = SurfaceType1;
	Rock->SurfaceType = SurfaceType2;
	BodyMaterial->SurfaceType = SurfaceType3;

	FTestScene S;
	// Two cells along X: cell 0 grass, cell 1 rock.
	const TArray<float> Heights = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
	FCollisionBodyDesc Desc;
	Desc.Filter = BlockAllStatic();
	Desc.ComplexMesh = FCollisionTriangleMesh::MakeHeightfield(3, 2, 100.f, Heights, {0, 1}, {Grass, Rock});
	Desc.PhysMaterial = BodyMaterial;
	S.Add(Desc);
	FCollisionBodyDesc Box;
	Box.Filter = BlockAllStatic();
	Box.Location = FVector(500.0, 50.0, -10.0);
	Box.SimpleElements.Add(FCollisionGeometryElement::MakeBox(FVector(10.0, 10.0, 10.0)));
	Box.PhysMaterial = BodyMaterial;
	S.Add(Box);

	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	Params.bReturnPhysicalMaterial = true;
	Params.bReturnFaceIndex = true;
	struct FCase
	{
		double X;
		double Y;
		UPhysicalMaterial* Expected;
		int32 ExpectedFace;
	};
	// Cell (X, 0) holds triangles 2X and 2X + 1; the first is below the diagonal y < x (within the cell).
	const FCase Cases[] = {{60.0, 30.0, Grass, 0}, {30.0, 60.0, Grass, 1}, {160.0, 30.0, Rock, 2}, {130.0, 60.0, Rock, 3}, {500.0, 50.0, BodyMaterial, INDEX_NONE}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "at " << Case.X << ", " << Case.Y);
		FHitResult Hit;
		ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(Case.X, Case.Y, 100.0), FVector(Case.X, Case.Y, -100.0), ECC_Visibility, Params));
		EXPECT_EQ(Hit.PhysMaterial.Get(), Case.Expected);
		EXPECT_EQ(Hit.FaceIndex, Case.ExpectedFace);
		EXPECT_EQ(UPhysicalMaterial::DetermineSurfaceType(Hit.PhysMaterial.Get()), Case.Expected->SurfaceType);
	}
	FHitResult Hit;
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(160.0, 30.0, 100.0), FVector(160.0, 30.0, -100.0), FQuat::Identity, ECC_Visibility,
		FCollisionShape::MakeSphere(5.f), Params));
	EXPECT_EQ(Hit.PhysMaterial.Get(), Rock) << "sweeps report the material of the triangle they touch";

	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(60.0, 30.0, 100.0), FVector(60.0, 30.0, -100.0), ECC_Visibility));
	EXPECT_EQ(Hit.PhysMaterial.Get(), nullptr) << "materials only when asked for";
	EXPECT_EQ(Hit.FaceIndex, INDEX_NONE);
}

TEST(QueryFilter, OverlapsReportEachBodyOnceAndALineOverlapsNothing)
{
	FTestScene S;
	S.AddBox(FVector(0.0, 0.0, -50.0), FVector(100.0, 100.0, 50.0));
	S.AddMesh(FTestScene::MakeQuad(100.0, 10.0));
	S.AddSphere(FVector(60.0, 0.0, 30.0), 10.f, WithResponse(ECC_Visibility, ECR_Overlap));
	S.AddSphere(FVector(-500.0, 0.0, 30.0), 10.f);

	TArray<FOverlapResult> Overlaps;
	EXPECT_TRUE(S.World.OverlapMultiByChannel(Overlaps, FVector(0.0, 0.0, 20.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeCapsule(55.f, 60.f)));
	EXPECT_EQ(Overlaps.Num(), 3);
	EXPECT_EQ(FOverlapResult::HasBlockingHit(Overlaps) ? 1 : 0, 1);
	int32 Blocking = 0;
	for (const FOverlapResult& Overlap : Overlaps)
	{
		Blocking += Overlap.bBlockingHit ? 1 : 0;
	}
	EXPECT_EQ(Blocking, 2);

	// Resting exactly on the box top is not an overlap; sinking into it is.
	EXPECT_FALSE(S.World.OverlapAnyTestByChannel(FVector(300.0, 0.0, 10.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10.f)));
	EXPECT_FALSE(S.World.OverlapAnyTestByChannel(FVector(0.0, 0.0, 5.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(4.0, 4.0, 4.99))));
	EXPECT_TRUE(S.World.OverlapAnyTestByChannel(FVector(0.0, 0.0, 4.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(4.0, 4.0, 4.5))));
	EXPECT_FALSE(S.World.OverlapMultiByChannel(Overlaps, FVector(0.0, 0.0, 0.0), FQuat::Identity, ECC_Visibility, FCollisionShape::LineShape()));
	EXPECT_EQ(Overlaps.Num(), 0);
}
