// The records of a result view: found by entry, and by node the way the
// view's live updates look for them, a node with several links included.
#include <ResultTable.h>

#include <Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr dev_t kDevice = 7;

result
Record(ino_t folder, const char* name, ino_t node)
{
	return result{entry_ref(kDevice, folder, name), node_ref(kDevice, node)};
}


std::string
Named(const result* found)
{
	if (found == nullptr)
		return "none";
	return std::to_string(found->ref.directory) + "/" + found->ref.name;
}


// Node 100 has one record, 10/single; node 200 three links, 20/z, 10/a and
// 20/x, of which "10/a" comes first in ref order.
ResultTable
TableOfLinks()
{
	ResultTable table;
	table.Put(Record(10, "single", 100));
	table.Put(Record(20, "z", 200));
	table.Put(Record(10, "a", 200));
	table.Put(Record(20, "x", 200));
	return table;
}


TEST(ResultTable, ANodeIsFoundUnderTheNameAMessageGivesElseByItsFirstRecord)
{
	ResultTable table = TableOfLinks();

	struct Case {
		ino_t node;
		int64 folder;	// 0: the message has no folder field
		const char* name;
		const char* expected;
	} cases[] = {
		{100, 10, "single", "10/single"},
		// Another link of the node, which is no match: no record.
		{100, 99, "other", "none"},
		{200, 20, "x", "20/x"},
		{200, 20, "z", "20/z"},
		{200, 10, "a", "10/a"},
		{200, 20, "nothing", "none"},
		{200, 0, "x", "10/a"},
		{300, 10, "single", "none"},
	};
	for (const Case& each : cases) {
		BMessage message;
		if (each.folder != 0)
			message.AddInt64("directory", each.folder);
		message.AddString("name", each.name);
		EXPECT_EQ(Named(table.NamedWithNode(node_ref(kDevice, each.node), &message,
			"directory", "name")), each.expected)
			<< each.node << " named " << each.folder << "/" << each.name;
	}
	EXPECT_EQ(Named(table.NamedWithNode(node_ref(kDevice, 200), nullptr, "directory", "name")),
		"10/a");

	// The links go one by one, each time the first of those left coming first.
	EXPECT_TRUE(table.Erase(entry_ref(kDevice, 10, "a")));
	EXPECT_EQ(Named(table.FirstWithNode(node_ref(kDevice, 200))), "20/x");
	EXPECT_TRUE(table.Erase(entry_ref(kDevice, 20, "x")));
	EXPECT_EQ(Named(table.FirstWithNode(node_ref(kDevice, 200))), "20/z");
	EXPECT_EQ(table.RefsWithNode(node_ref(kDevice, 200)).size(), 1u);
	EXPECT_TRUE(table.Erase(entry_ref(kDevice, 20, "z")));
	EXPECT_FALSE(table.HasNode(node_ref(kDevice, 200)));
	EXPECT_FALSE(table.Erase(entry_ref(kDevice, 20, "z")));

	// A record put again under its ref takes the new node.
	table.Put(Record(10, "single", 101));
	EXPECT_FALSE(table.HasNode(node_ref(kDevice, 100)));
	EXPECT_EQ(Named(table.FirstWithNode(node_ref(kDevice, 101))), "10/single");
	EXPECT_EQ(table.Size(), 1u);
}

// Taking a node's record out picks it as NamedWithNode does and says
// whether the node keeps other records.
TEST(ResultTable, TakingANodesRecordSaysWhetherItsNodeKeepsOthers)
{
	ResultTable table = TableOfLinks();
	BMessage naming;
	naming.AddInt64("directory", 20);
	naming.AddString("name", "x");

	struct Step {
		ino_t node;
		const BMessage* message;
		const char* taken;
		bool nodeLeft;
	} steps[] = {
		{200, &naming, "20/x", true},
		// x is gone, told again: the others are not x.
		{200, &naming, "none", true},
		{200, nullptr, "10/a", true},
		{200, nullptr, "20/z", false},
		{200, nullptr, "none", false},
		{100, &naming, "none", false},
		{100, nullptr, "10/single", false},
	};
	for (const Step& step : steps) {
		result taken;
		bool nodeLeft = !step.nodeLeft;
		const bool found = table.TakeNamedWithNode(node_ref(kDevice, step.node), step.message,
			"directory", "name", &taken, &nodeLeft);
		EXPECT_EQ(found ? Named(&taken) : "none", step.taken);
		if (found) {
			EXPECT_EQ(nodeLeft, step.nodeLeft) << step.taken;
			EXPECT_FALSE(table.Contains(taken.ref)) << step.taken;
			EXPECT_EQ(table.HasNode(taken.node), step.nodeLeft) << step.taken;
		}
	}
	EXPECT_TRUE(table.Empty());
}

}	// namespace
