#include "RowTreePrivate.h"

#include <Row.h>

#include <algorithm>

namespace platform {

namespace {

int32
CountOf(const std::unique_ptr<RowNode>& node)
{
	return node ? node->count : 0;
}


int32
SelectedOf(const std::unique_ptr<RowNode>& node)
{
	return node ? node->selected : 0;
}


double
HeightOf(const std::unique_ptr<RowNode>& node)
{
	return node ? node->height : 0;
}


double
OwnHeight(const RowNode* node)
{
	return node->row->Height();
}


bool
OwnSelected(const RowNode* node)
{
	return node->row->IsSelected();
}


void
Update(RowNode* node)
{
	node->count = 1 + CountOf(node->left) + CountOf(node->right);
	node->selected = (OwnSelected(node) ? 1 : 0) + SelectedOf(node->left)
		+ SelectedOf(node->right);
	node->height = OwnHeight(node) + HeightOf(node->left) + HeightOf(node->right);
	if (node->left)
		node->left->parent = node;
	if (node->right)
		node->right->parent = node;
}


void
UpdateUpwards(RowNode* node)
{
	for (; node != nullptr; node = node->parent)
		Update(node);
}


// Splits t into its first k rows and the rest.
void
Split(std::unique_ptr<RowNode> t, int32 k, std::unique_ptr<RowNode>& left,
	std::unique_ptr<RowNode>& right)
{
	if (!t) {
		left.reset();
		right.reset();
		return;
	}
	int32 leftCount = CountOf(t->left);
	if (k <= leftCount) {
		Split(std::move(t->left), k, left, t->left);
		Update(t.get());
		right = std::move(t);
	} else {
		Split(std::move(t->right), k - leftCount - 1, t->right, right);
		Update(t.get());
		left = std::move(t);
	}
}


std::unique_ptr<RowNode>
Merge(std::unique_ptr<RowNode> a, std::unique_ptr<RowNode> b)
{
	if (!a)
		return b;
	if (!b)
		return a;
	if (a->priority > b->priority) {
		a->right = Merge(std::move(a->right), std::move(b));
		Update(a.get());
		return a;
	}
	b->left = Merge(std::move(a), std::move(b->left));
	Update(b.get());
	return b;
}


void
Flatten(std::unique_ptr<RowNode> t, std::vector<std::unique_ptr<RowNode>>& out)
{
	if (!t)
		return;
	Flatten(std::move(t->left), out);
	std::unique_ptr<RowNode> right = std::move(t->right);
	t->parent = nullptr;
	out.push_back(std::move(t));
	Flatten(std::move(right), out);
}


void
UpdateAll(RowNode* node)
{
	if (node == nullptr)
		return;
	UpdateAll(node->left.get());
	UpdateAll(node->right.get());
	Update(node);
}


// The nodes in display order, without recursion or parent pointers.
std::vector<RowNode*>
InOrder(RowNode* root, int32 count)
{
	std::vector<RowNode*> nodes;
	nodes.reserve(size_t(count));
	std::vector<RowNode*> pending;
	RowNode* node = root;
	while (node != nullptr || !pending.empty()) {
		for (; node != nullptr; node = node->left.get())
			pending.push_back(node);
		node = pending.back();
		pending.pop_back();
		nodes.push_back(node);
		node = node->right.get();
	}
	return nodes;
}


bool
IsPermutation(const std::vector<int32>& order, int32 count)
{
	if (order.size() != size_t(count))
		return false;
	std::vector<bool> seen(order.size(), false);
	for (int32 index : order) {
		if (index < 0 || index >= count || seen[size_t(index)])
			return false;
		seen[size_t(index)] = true;
	}
	return true;
}


RowNode*
Leftmost(RowNode* node)
{
	while (node->left)
		node = node->left.get();
	return node;
}


RowNode*
Successor(RowNode* node)
{
	if (node->right)
		return Leftmost(node->right.get());
	while (node->parent != nullptr && node->parent->right.get() == node)
		node = node->parent;
	return node->parent;
}


RowNode*
FirstSelected(RowNode* node)
{
	while (node != nullptr) {
		if (SelectedOf(node->left) > 0)
			node = node->left.get();
		else if (OwnSelected(node))
			return node;
		else
			node = node->right.get();
	}
	return nullptr;
}


RowNode*
LastSelected(RowNode* node)
{
	while (node != nullptr) {
		if (SelectedOf(node->right) > 0)
			node = node->right.get();
		else if (OwnSelected(node))
			return node;
		else
			node = node->left.get();
	}
	return nullptr;
}

}	// namespace


RowTree::RowTree()
	:
	fSeed(0x9E3779B97F4A7C15ull)
{
}


RowTree::~RowTree()
{
	// Detach the rows first so none keeps a pointer into freed nodes.
	TakeAll();
}


uint32
RowTree::NextPriority()
{
	// splitmix64: cheap, and a fixed seed keeps layouts reproducible.
	uint64 z = (fSeed += 0x9E3779B97F4A7C15ull);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return uint32((z ^ (z >> 31)) >> 32);
}


RowNode*
RowTree::NodeOf(const BRow* row) const
{
	if (row == nullptr || row->fNode == nullptr)
		return nullptr;
	RowNode* top = row->fNode;
	while (top->parent != nullptr)
		top = top->parent;
	return top == fRoot.get() ? row->fNode : nullptr;
}


int32
RowTree::Count() const
{
	return CountOf(fRoot);
}


double
RowTree::TotalHeight() const
{
	return HeightOf(fRoot);
}


int32
RowTree::CountSelected() const
{
	return SelectedOf(fRoot);
}


BRow*
RowTree::At(int32 index) const
{
	if (index < 0 || index >= Count())
		return nullptr;
	RowNode* node = fRoot.get();
	while (node != nullptr) {
		int32 leftCount = CountOf(node->left);
		if (index < leftCount)
			node = node->left.get();
		else if (index == leftCount)
			return node->row;
		else {
			index -= leftCount + 1;
			node = node->right.get();
		}
	}
	return nullptr;
}


int32
RowTree::IndexOf(const BRow* row) const
{
	RowNode* node = NodeOf(row);
	if (node == nullptr)
		return -1;
	int32 index = CountOf(node->left);
	for (; node->parent != nullptr; node = node->parent) {
		if (node->parent->right.get() == node)
			index += CountOf(node->parent->left) + 1;
	}
	return index;
}


bool
RowTree::Contains(const BRow* row) const
{
	return NodeOf(row) != nullptr;
}


int32
RowTree::InsertAt(BRow* row, int32 index)
{
	index = std::clamp(index, int32(0), Count());
	auto node = std::make_unique<RowNode>();
	node->row = row;
	node->priority = NextPriority();
	row->fNode = node.get();
	Update(node.get());

	std::unique_ptr<RowNode> left;
	std::unique_ptr<RowNode> right;
	Split(std::move(fRoot), index, left, right);
	fRoot = Merge(Merge(std::move(left), std::move(node)), std::move(right));
	fRoot->parent = nullptr;
	return index;
}


int32
RowTree::InsertSorted(BRow* row, const Compare& compare)
{
	int32 index = 0;
	RowNode* node = fRoot.get();
	while (node != nullptr) {
		if (compare(row, node->row) < 0)
			node = node->left.get();
		else {
			index += CountOf(node->left) + 1;
			node = node->right.get();
		}
	}
	return InsertAt(row, index);
}


void
RowTree::Remove(BRow* row)
{
	RowNode* node = NodeOf(row);
	if (node == nullptr)
		return;
	RowNode* parent = node->parent;
	std::unique_ptr<RowNode> replacement
		= Merge(std::move(node->left), std::move(node->right));
	std::unique_ptr<RowNode>& slot = parent == nullptr ? fRoot
		: (parent->left.get() == node ? parent->left : parent->right);
	std::unique_ptr<RowNode> gone = std::move(slot);
	slot = std::move(replacement);
	if (slot)
		slot->parent = parent;
	UpdateUpwards(parent);
	row->fNode = nullptr;
}


std::vector<BRow*>
RowTree::TakeAll()
{
	std::vector<std::unique_ptr<RowNode>> nodes;
	nodes.reserve(size_t(Count()));
	Flatten(std::move(fRoot), nodes);
	std::vector<BRow*> rows;
	rows.reserve(nodes.size());
	for (auto& node : nodes) {
		node->row->fNode = nullptr;
		rows.push_back(node->row);
	}
	return rows;
}


void
RowTree::Sort(const Compare& compare)
{
	std::vector<std::unique_ptr<RowNode>> nodes;
	nodes.reserve(size_t(Count()));
	Flatten(std::move(fRoot), nodes);
	std::stable_sort(nodes.begin(), nodes.end(),
		[&](const std::unique_ptr<RowNode>& a, const std::unique_ptr<RowNode>& b) {
			return compare(a->row, b->row) < 0;
		});
	Build(nodes);
}


std::vector<BRow*>
RowTree::Rows() const
{
	std::vector<BRow*> rows;
	rows.reserve(size_t(Count()));
	for (RowNode* node : InOrder(fRoot.get(), Count()))
		rows.push_back(node->row);
	return rows;
}


// The tree keeps its shape: each node takes the row that moves to its
// position, so only the sums of heights and selections change.
status_t
RowTree::Permute(const std::vector<int32>& order)
{
	if (!IsPermutation(order, Count()))
		return B_BAD_VALUE;
	const std::vector<RowNode*> nodes = InOrder(fRoot.get(), Count());
	std::vector<BRow*> rows;
	rows.reserve(nodes.size());
	for (RowNode* node : nodes)
		rows.push_back(node->row);
	for (size_t i = 0; i < nodes.size(); i++) {
		BRow* row = rows[size_t(order[i])];
		nodes[i]->row = row;
		row->fNode = nodes[i];
	}
	UpdateAll(fRoot.get());
	return B_OK;
}


// Rebuilds the tree from nodes in display order, keeping each node's
// priority: the stack holds the right spine of the tree built so far.
void
RowTree::Build(std::vector<std::unique_ptr<RowNode>>& nodes)
{
	std::vector<RowNode*> spine;
	for (auto& owned : nodes) {
		RowNode* node = owned.get();
		node->left.reset();
		node->right.reset();
		node->parent = nullptr;
		size_t keep = spine.size();
		while (keep > 0 && spine[keep - 1]->priority < node->priority)
			keep--;
		std::unique_ptr<RowNode>& slot = keep == 0 ? fRoot : spine[keep - 1]->right;
		node->left = std::move(slot);
		slot = std::move(owned);
		spine.resize(keep);
		spine.push_back(node);
	}
	nodes.clear();
	UpdateAll(fRoot.get());
	if (fRoot)
		fRoot->parent = nullptr;
}


double
RowTree::Top(const BRow* row) const
{
	RowNode* node = NodeOf(row);
	if (node == nullptr)
		return 0;
	double top = HeightOf(node->left);
	for (; node->parent != nullptr; node = node->parent) {
		if (node->parent->right.get() == node)
			top += HeightOf(node->parent->left) + OwnHeight(node->parent);
	}
	return top;
}


BRow*
RowTree::AtY(double y, double* top) const
{
	if (y < 0 || y >= TotalHeight())
		return nullptr;
	double base = 0;
	RowNode* node = fRoot.get();
	while (node != nullptr) {
		double leftHeight = HeightOf(node->left);
		double own = OwnHeight(node);
		if (y < leftHeight)
			node = node->left.get();
		else if (y < leftHeight + own) {
			if (top != nullptr)
				*top = base + leftHeight;
			return node->row;
		} else {
			y -= leftHeight + own;
			base += leftHeight + own;
			node = node->right.get();
		}
	}
	return nullptr;
}


void
RowTree::SetSelected(BRow* row, bool selected)
{
	RowNode* node = NodeOf(row);
	row->fSelected = selected;
	if (node != nullptr)
		UpdateUpwards(node);
}


BRow*
RowTree::NextSelected(const BRow* after) const
{
	if (after == nullptr) {
		RowNode* first = FirstSelected(fRoot.get());
		return first != nullptr ? first->row : nullptr;
	}
	RowNode* node = NodeOf(after);
	if (node == nullptr)
		return nullptr;
	if (SelectedOf(node->right) > 0)
		return FirstSelected(node->right.get())->row;
	for (; node->parent != nullptr; node = node->parent) {
		RowNode* parent = node->parent;
		if (parent->left.get() != node)
			continue;
		if (OwnSelected(parent))
			return parent->row;
		if (SelectedOf(parent->right) > 0)
			return FirstSelected(parent->right.get())->row;
	}
	return nullptr;
}


BRow*
RowTree::PreviousSelected(const BRow* before) const
{
	if (before == nullptr) {
		RowNode* last = LastSelected(fRoot.get());
		return last != nullptr ? last->row : nullptr;
	}
	RowNode* node = NodeOf(before);
	if (node == nullptr)
		return nullptr;
	if (SelectedOf(node->left) > 0)
		return LastSelected(node->left.get())->row;
	for (; node->parent != nullptr; node = node->parent) {
		RowNode* parent = node->parent;
		if (parent->right.get() != node)
			continue;
		if (OwnSelected(parent))
			return parent->row;
		if (SelectedOf(parent->left) > 0)
			return LastSelected(parent->left.get())->row;
	}
	return nullptr;
}


void
RowTree::Walk(int32 first, const std::function<bool(BRow*)>& visit) const
{
	BRow* start = At(std::max(first, int32(0)));
	if (start == nullptr)
		return;
	for (RowNode* node = start->fNode; node != nullptr; node = Successor(node)) {
		if (!visit(node->row))
			return;
	}
}

}	// namespace platform
