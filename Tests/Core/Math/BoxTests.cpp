/*
 * Checks axis-aligned boxes: how they grow from nothing, how they are measured, tested against
 * points and other boxes, and moved. Most expectations are worked from one cube reaching from 0 to
 * 10 on each axis. Validity is the thread through these tests: an empty box has corners but holds
 * nothing, and operations on it must not turn it into a real box. Touching faces are the other
 * recurring case, counted by some queries and not by others.
 */
#include "Core/Math/Box.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// The box from (0, 0, 0) to (10, 10, 10).
	const FBox UnitBox(FVector(0.0), FVector(10.0));
}

TEST(Box, EmptyUntilSomethingIsAdded)
{
	FBox Box;
	EXPECT_FALSE(Box.IsValid);
	EXPECT_FALSE(FBox(ForceInit).IsValid);
	// The first point replaces both corners. Growing from the zeroed corners instead would wrongly
	// take in the origin.
	Box += FVector(1.0, -2.0, 3.0);
	EXPECT_TRUE(Box.IsValid);
	EXPECT_EQ(Box.Min, FVector(1.0, -2.0, 3.0));
	EXPECT_EQ(Box.Max, FVector(1.0, -2.0, 3.0));
	// Each axis grows on its own: X falls to -1 in Min, Y rises to 5 in Max, and Z falls to 0 in
	// Min.
	Box += FVector(-1.0, 5.0, 0.0);
	EXPECT_EQ(Box.Min, FVector(-1.0, -2.0, 0.0));
	EXPECT_EQ(Box.Max, FVector(1.0, 5.0, 3.0));

	// Adding an empty box changes nothing; adding to an empty box copies.
	FBox Copy = Box;
	Copy += FBox();
	EXPECT_EQ(Copy, Box);
	FBox Empty;
	Empty += UnitBox;
	EXPECT_TRUE(Empty.IsValid);
	EXPECT_EQ(Empty, UnitBox);

	// No single point holds both extremes, so the corners must be gathered per axis: X runs from
	// -3 to 3, Y from -1 to 1, Z from 0 to 9.
	const FVector Points[] = {FVector(3.0, 0.0, 0.0), FVector(-3.0, 1.0, 2.0), FVector(0.0, -1.0, 9.0)};
	const FBox FromPoints(Points, 3);
	EXPECT_EQ(FromPoints, FBox(FVector(-3.0, -1.0, 0.0), FVector(3.0, 1.0, 9.0)));
	// The count decides, not the pointer: zero points give an empty box.
	EXPECT_FALSE(FBox(Points, 0).IsValid);
}

TEST(Box, MeasuresAndBuildAABB)
{
	// Takes the centre and the half size, so X runs from 10 - 1 to 10 + 1 and the full size is
	// twice the extent. The volume is 2 * 4 * 6 = 48.
	const FBox Box = FBox::BuildAABB(FVector(10.0, 20.0, 30.0), FVector(1.0, 2.0, 3.0));
	EXPECT_TRUE(Box.IsValid);
	EXPECT_EQ(Box.Min, FVector(9.0, 18.0, 27.0));
	EXPECT_EQ(Box.Max, FVector(11.0, 22.0, 33.0));
	EXPECT_EQ(Box.GetCenter(), FVector(10.0, 20.0, 30.0));
	EXPECT_EQ(Box.GetExtent(), FVector(1.0, 2.0, 3.0));
	EXPECT_EQ(Box.GetSize(), FVector(2.0, 4.0, 6.0));
	EXPECT_DOUBLE_EQ(Box.GetVolume(), 48.0);
	FVector Center, Extent;
	Box.GetCenterAndExtents(Center, Extent);
	EXPECT_EQ(Center, Box.GetCenter());
	EXPECT_EQ(Extent, Box.GetExtent());
}

TEST(Box, PointTestsExcludeOrIncludeTheFaces)
{
	struct FCase
	{
		const char* Label;
		FVector Point;
		bool bInside, bInsideOrOn;
	};
	// IsInside is strict on every axis, while IsInsideOrOn accepts equality. The points on the
	// boundary are where the two answers differ.
	const FCase Cases[] = {
		{"centre", FVector(5.0), true, true},
		{"on a face", FVector(0.0, 5.0, 5.0), false, true},
		{"on the far face", FVector(5.0, 10.0, 5.0), false, true},
		{"on an edge", FVector(0.0, 0.0, 5.0), false, true},
		{"on a corner", FVector(10.0), false, true},
		{"just outside", FVector(5.0, 5.0, 10.000001), false, false},
		{"outside below", FVector(5.0, -1.0, 5.0), false, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UnitBox.IsInside(Case.Point), Case.bInside) << Case.Label;
		EXPECT_EQ(UnitBox.IsInsideOrOn(Case.Point), Case.bInsideOrOn) << Case.Label;
	}
	// The XY variants ignore Z altogether, however far away it is.
	EXPECT_TRUE(UnitBox.IsInsideXY(FVector(5.0, 5.0, 1000.0)));
	EXPECT_FALSE(UnitBox.IsInsideXY(FVector(10.0, 5.0, 5.0)));
	EXPECT_TRUE(UnitBox.IsInsideOrOnXY(FVector(10.0, 5.0, -1000.0)));
	EXPECT_TRUE(UnitBox.IsInside(FBox(FVector(1.0), FVector(9.0))));
	// Containing a box is strict too: the shared corner at 0 is enough to fail.
	EXPECT_FALSE(UnitBox.IsInside(FBox(FVector(0.0), FVector(9.0))));
	// An empty box holds nothing, not even the origin its zeroed corners sit on.
	EXPECT_FALSE(FBox().IsInsideOrOn(FVector(0.0)));
	EXPECT_FALSE(UnitBox.IsInside(FBox()));
}

TEST(Box, IntersectionCountsTouchingFaces)
{
	struct FCase
	{
		const char* Label;
		FBox Other;
		bool bIntersects;
	};
	const FCase Cases[] = {
		{"overlapping", FBox(FVector(5.0), FVector(15.0)), true},
		{"touching a face", FBox(FVector(10.0, 0.0, 0.0), FVector(20.0, 10.0, 10.0)), true},
		{"touching a corner", FBox(FVector(10.0), FVector(11.0)), true},
		{"apart on X", FBox(FVector(10.5, 0.0, 0.0), FVector(20.0, 10.0, 10.0)), false},
		{"apart on Z only", FBox(FVector(0.0, 0.0, -5.0), FVector(10.0, 10.0, -0.1)), false},
		{"contained", FBox(FVector(2.0), FVector(3.0)), true},
		{"empty", FBox(), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UnitBox.Intersect(Case.Other), Case.bIntersects) << Case.Label;
		// Asked both ways round, since the answer may not depend on which box does the asking.
		EXPECT_EQ(Case.Other.Intersect(UnitBox), Case.bIntersects) << Case.Label;
	}
	// The box from "apart on Z only" above: with Z ignored the two do meet.
	EXPECT_TRUE(UnitBox.IntersectXY(FBox(FVector(0.0, 0.0, -5.0), FVector(10.0, 10.0, -0.1))));

	// The overlap takes the larger Min and the smaller Max on each axis: X from 5 to 10, Y from 0
	// to 5, Z from 8 to 10.
	const FBox Common = UnitBox.Overlap(FBox(FVector(5.0, -5.0, 8.0), FVector(15.0, 5.0, 20.0)));
	EXPECT_TRUE(Common.IsValid);
	EXPECT_EQ(Common, FBox(FVector(5.0, 0.0, 8.0), FVector(10.0, 5.0, 10.0)));
	// With a gap the larger Min lies beyond the smaller Max, and the result is an empty box, not
	// an inverted one.
	EXPECT_FALSE(UnitBox.Overlap(FBox(FVector(20.0), FVector(30.0))).IsValid);
	// Touching boxes overlap in a flat box.
	EXPECT_EQ(UnitBox.Overlap(FBox(FVector(10.0, 0.0, 0.0), FVector(20.0, 10.0, 10.0))).GetSize().X, 0.0);
}

TEST(Box, DerivedBoxesAndDistances)
{
	EXPECT_EQ(UnitBox.ExpandBy(1.0), FBox(FVector(-1.0), FVector(11.0)));
	EXPECT_EQ(UnitBox.ExpandBy(FVector(1.0, 2.0, 3.0)), FBox(FVector(-1.0, -2.0, -3.0), FVector(11.0, 12.0, 13.0)));
	// With two arguments the first is subtracted from Min and the second added to Max.
	EXPECT_EQ(UnitBox.ExpandBy(FVector(1.0), FVector(2.0)), FBox(FVector(-1.0), FVector(12.0)));
	EXPECT_EQ(UnitBox.ShiftBy(FVector(1.0, 0.0, -1.0)), FBox(FVector(1.0, 0.0, -1.0), FVector(11.0, 10.0, 9.0)));
	// MoveTo places the centre, not the Min corner: a cube of size 10 at the origin runs from -5
	// to 5.
	EXPECT_EQ(UnitBox.MoveTo(FVector(0.0)), FBox(FVector(-5.0), FVector(5.0)));
	// Deriving from an empty box does not conjure a valid one.
	EXPECT_FALSE(FBox().ExpandBy(5.0).IsValid);
	EXPECT_TRUE(UnitBox.ExpandBy(5.0).IsValid);

	// Each coordinate is clamped to the box by itself: -5 becomes 0, 5 stays, 20 becomes 10.
	EXPECT_EQ(UnitBox.GetClosestPointTo(FVector(-5.0, 5.0, 20.0)), FVector(0.0, 5.0, 10.0));
	EXPECT_EQ(UnitBox.GetClosestPointTo(FVector(3.0)), FVector(3.0));
	// The point is 3 short on X and 4 past on Y, so the squared distance is 9 + 16 = 25.
	EXPECT_DOUBLE_EQ(UnitBox.ComputeSquaredDistanceToPoint(FVector(-3.0, 14.0, 5.0)), 25.0);
	EXPECT_DOUBLE_EQ(UnitBox.ComputeSquaredDistanceToPoint(FVector(5.0)), 0.0);
}

TEST(Box, TransformByBoundsTheMovedCorners)
{
	const FBox Box(FVector(0.0, 0.0, 0.0), FVector(4.0, 2.0, 1.0));
	// X in 0..4 becomes the new Y, and Y in 0..2 becomes X in -2..0, which the translation by 100
	// moves to 98..100. Min and Max must be found again after the turn, because the old Min corner
	// no longer supplies both.
	const FTransform Turn(FRotator(0.0, 90.0, 0.0), FVector(100.0, 0.0, 0.0));
	// Yaw 90 sends (x, y) to (-y, x).
	const FBox Moved = Box.TransformBy(Turn);
	EXPECT_TRUE(Moved.IsValid);
	EXPECT_TRUE(Moved.Equals(FBox(FVector(98.0, 0.0, 0.0), FVector(100.0, 4.0, 1.0)), 1e-9)) << *Moved.ToString();
	// The corner (1, -1) turns onto the X axis at distance sqrt(2), so the bounding box widens; Z
	// is the turning axis and stays at 1.
	const FBox Rotated45 = FBox(FVector(-1.0), FVector(1.0)).TransformBy(FTransform(FRotator(0.0, 45.0, 0.0)));
	EXPECT_NEAR(Rotated45.Max.X, FMath::Sqrt(2.0), 1e-9);
	EXPECT_NEAR(Rotated45.Max.Z, 1.0, 1e-9);
	EXPECT_TRUE(Box.TransformBy(FTransform(FQuat::Identity, FVector(0.0), FVector(2.0))).Equals(FBox(FVector(0.0), FVector(8.0, 4.0, 2.0))));
	EXPECT_FALSE(FBox().TransformBy(Turn).IsValid);
	// Wrapped in std::string so that the text is compared and not the pointers.
	EXPECT_EQ(std::string(*UnitBox.ToString()), "IsValid=true, Min=(X=0.000 Y=0.000 Z=0.000), Max=(X=10.000 Y=10.000 Z=10.000)");
}
