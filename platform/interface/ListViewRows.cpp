#include <ListViewRowsPrivate.h>

#include <ListView.h>

#include <algorithm>

namespace platform {

int32
ListViewRows::CountRows() const
{
	return fView.CountItems();
}


SelectionRows::Row
ListViewRows::RowAt(int32 index) const
{
	return fView.ItemAt(index);
}


int32
ListViewRows::IndexOfRow(Row row) const
{
	// By address alone: a forgotten item may be gone already.
	auto found = std::find(fView.fList.begin(), fView.fList.end(), row);
	return found == fView.fList.end() ? -1 : int32(found - fView.fList.begin());
}


bool
ListViewRows::IsRowSelected(int32 index) const
{
	return fView.IsItemSelected(index);
}


int32
ListViewRows::NextSelectedRow(int32 index) const
{
	for (int32 i = std::max<int32>(index + 1, 0); i < fView.CountItems(); i++) {
		if (fView.fList[i]->IsSelected())
			return i;
	}
	return -1;
}


void
ListViewRows::SetRowSelected(int32 index, bool selected)
{
	BListItem* item = fView.fList[index];
	if (selected)
		item->Select();
	else
		item->Deselect();
	fView.RedrawItem(index);
}


int32
ListViewRows::RowsPerPage(int32 index, int32 direction) const
{
	float visible = fView.Bounds().Height() + 1;
	// Top(i) keeps the top of every item and of the list's end ascending.
	fView.Top(0);
	const std::vector<float>& tops = fView.fTops;
	int32 fit;
	if (direction > 0) {
		float limit = tops[index] + visible;
		// Item i fits while its bottom, the top of i + 1, is within reach.
		int32 end = int32(std::upper_bound(tops.begin() + index, tops.end(), limit)
			- tops.begin());
		fit = end - 1 - index;
	} else {
		float limit = tops[index + 1] - visible;
		int32 first = int32(std::lower_bound(tops.begin(), tops.begin() + index + 1, limit)
			- tops.begin());
		fit = index - first + 1;
	}
	return std::max<int32>(fit, 1);
}

}	// namespace platform
