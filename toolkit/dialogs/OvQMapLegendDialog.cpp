/*
 * Shows a map legend in a small dialog and moves it to the map view of the window last activated.
 * An activation reaches handleWindowActivated, which takes the view from the window, hands it to
 * setMapView and then lets the legend box make its own switch. setMapView connects to the view's
 * map, so that new map data set there leads through handleMapDataSet to handleMapDataInitialized,
 * an empty hook.
 */
#include "OvQMapLegendDialog.h"

#include "OvQAssert.h"
#include "OvQHBox.h"
#include "OvQHasMapView.h"
#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapLegendBox.h"
#include "OvQMapView.h"
#include "OvQPushButton.h"

#include <QVBoxLayout>

namespace {
constexpr int LEGEND_LAYOUT_MARGIN = 10;
constexpr int LEGEND_STRETCH = 2;
constexpr int BUTTON_STRETCH = 5;
constexpr int DIALOG_WIDTH = 400;
constexpr int DIALOG_HEIGHT = 300;
}

OvQMapLegendDialog::OvQMapLegendDialog(const QString &caption, OvQHasMapView *owner, QWidget *parent,
                                       const char *name, bool isModal, Qt::WindowFlags flags)
  : QDialog(parent, flags),
    myLegendBox(nullptr),
    myOkButton(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  setWindowTitle(caption);
  setSizeGripEnabled(true);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(LEGEND_LAYOUT_MARGIN, LEGEND_LAYOUT_MARGIN, LEGEND_LAYOUT_MARGIN, LEGEND_LAYOUT_MARGIN);

  myLegendBox = new OvQMapLegendBox(owner, this, nullptr, Qt::WindowFlags(), true);
  layout->addWidget(myLegendBox, LEGEND_STRETCH);

  OvQHBox *buttonBox = new OvQHBox(this, "buttonBox");
  layout->addWidget(buttonBox, BUTTON_STRETCH);
  myOkButton = new OvQPushButton(tr("&OK"), buttonBox, "okButton");
  myOkButton->setAutoDefault(true);
  myOkButton->setDefault(true);
  connect(myOkButton, &QPushButton::clicked, this, &QDialog::close);
  buttonBox->adjustSize();
  // The height is read after adjustSize and then fixed, so the button row cannot use its larger
  // stretch (5 against 2) and extra height goes to the legend.
  buttonBox->setFixedHeight(buttonBox->height());

  adjustSize();
  if (owner != nullptr)
    setMapView(owner->mapView());
  resize(DIALOG_WIDTH, DIALOG_HEIGHT);
}

OvQMapLegendDialog::~OvQMapLegendDialog()
{
  if (!myConnectedMapPtr.isNull())
    disconnect(myConnectedMapPtr, nullptr, this, nullptr);
}

void OvQMapLegendDialog::handleWindowActivated(QWidget *window)
{
  OvQHasMapView *owner = dynamic_cast<OvQHasMapView *>(window);
  // The cast looks at run time for the map view interface beside QWidget; a window without it, or
  // a null window, gives null.
  setMapView(owner != nullptr ? owner->mapView() : nullptr);
  myLegendBox->handleWindowActivated(window);
  myOkButton->setFocus();
}

void OvQMapLegendDialog::setMapView(OvQMapView *view)
{
  if (view == myMapViewPtr.data())
    return;
  // The old map must be disconnected before the pointer is overwritten, since the pointer is the
  // dialog's only record of that connection.
  if (!myConnectedMapPtr.isNull())
    disconnect(myConnectedMapPtr, nullptr, this, nullptr);
  myConnectedMapPtr = nullptr;
  myMapViewPtr = view;
  if (view != nullptr && view->map() != nullptr)
  {
    myConnectedMapPtr = view->map();
    connect(myConnectedMapPtr, &OvQMap::mapDataSet, this, &OvQMapLegendDialog::handleMapDataSet);
  }
  handleMapDataSet();
}

void OvQMapLegendDialog::handleMapDataSet()
{
  if (!OVQ_ASSERT((myMapViewPtr) && (myMapViewPtr->map())))
    return;
  OvQMapData *mapData = myMapViewPtr->map()->mapData();
  if (mapData == nullptr)
    return;
  if (mapData->connectInitialized(this, SLOT(handleMapDataInitialized()), nullptr))
    handleMapDataInitialized();
}

void OvQMapLegendDialog::handleMapDataInitialized()
{
}
