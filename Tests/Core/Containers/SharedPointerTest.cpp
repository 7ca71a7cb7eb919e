#include "Core/Templates/SharedPointer.h"

#include <gtest/gtest.h>

namespace
{
	struct FNode : TSharedFromThis<FNode>
	{
		int32 Value = 1;
	};
}

TEST(SharedPointerTest, WeakExpires)
{
	TWeakPtr<FNode> Weak;
	{
		TSharedRef<FNode> Node = MakeShared<FNode>();
		Weak = Node;
		EXPECT_TRUE(Weak.Pin().IsValid());
		EXPECT_EQ(Node->AsShared()->Value, 1);
	}
	EXPECT_FALSE(Weak.IsValid());
}
