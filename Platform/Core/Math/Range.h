// TRange: an interval of values with a lower and an upper bound, each inclusive, exclusive or open
// (no limit on that side). FFloatRange is the float form that settings and data assets carry.
//
// A bound's value means nothing when the bound is open: callers that need a number ask IsClosed
// first. Leaves out range sets, hulls and intersections.
#pragma once

#include "Core/CoreTypes.h"

namespace ERangeBoundTypes
{
	enum Type : uint8
	{
		Exclusive = 0,
		Inclusive = 1,
		Open = 2,
	};
}

template <typename ElementType>
struct TRangeBound
{
	ERangeBoundTypes::Type Type = ERangeBoundTypes::Open;
	ElementType Value = ElementType();

	constexpr TRangeBound() = default;
	constexpr TRangeBound(ERangeBoundTypes::Type InType, ElementType InValue) : Type(InType), Value(InValue) {}

	static constexpr TRangeBound Inclusive(ElementType InValue) { return TRangeBound(ERangeBoundTypes::Inclusive, InValue); }
	static constexpr TRangeBound Exclusive(ElementType InValue) { return TRangeBound(ERangeBoundTypes::Exclusive, InValue); }
	static constexpr TRangeBound Open() { return TRangeBound(); }

	constexpr bool IsInclusive() const { return Type == ERangeBoundTypes::Inclusive; }
	constexpr bool IsExclusive() const { return Type == ERangeBoundTypes::Exclusive; }
	constexpr bool IsOpen() const { return Type == ERangeBoundTypes::Open; }
	constexpr bool IsClosed() const { return Type != ERangeBoundTypes::Open; }
	constexpr ElementType GetValue() const { return Value; }

	constexpr bool operator==(const TRangeBound& Other) const
	{
		return Type == Other.Type && (Type == ERangeBoundTypes::Open || Value == Other.Value);
	}
};

template <typename ElementType>
struct TRange
{
	using BoundType = TRangeBound<ElementType>;

	BoundType LowerBound;
	BoundType UpperBound;

	// The range of every value (both bounds open).
	constexpr TRange() = default;
	constexpr TRange(const BoundType& InLower, const BoundType& InUpper) : LowerBound(InLower), UpperBound(InUpper) {}

	constexpr const BoundType& GetLowerBound() const { return LowerBound; }
	constexpr const BoundType& GetUpperBound() const { return UpperBound; }
	constexpr bool HasLowerBound() const { return LowerBound.IsClosed(); }
	constexpr bool HasUpperBound() const { return UpperBound.IsClosed(); }
	constexpr ElementType GetLowerBoundValue() const { return LowerBound.GetValue(); }
	constexpr ElementType GetUpperBoundValue() const { return UpperBound.GetValue(); }

	constexpr bool Contains(ElementType Element) const
	{
		const bool bAboveLower = LowerBound.IsOpen() || (LowerBound.IsInclusive() ? Element >= LowerBound.Value : Element > LowerBound.Value);
		const bool bBelowUpper = UpperBound.IsOpen() || (UpperBound.IsInclusive() ? Element <= UpperBound.Value : Element < UpperBound.Value);
		return bAboveLower && bBelowUpper;
	}

	constexpr bool operator==(const TRange& Other) const = default;
};

using FFloatRangeBound = TRangeBound<float>;
using FFloatRange = TRange<float>;
