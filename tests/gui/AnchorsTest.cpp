// The anchoring layer: every anchored edge keeps its distance to the same
// edge of the parent; code may move a widget and its new distances hold.
#include <QTest>
#include <QWidget>

#include "app/gui/Anchors.h"
#include "tests/gui/GuiTestRegistry.h"

using twinscope::AnchoredGeometry;

class AnchorsTest : public QObject {
    Q_OBJECT

private slots:
    void geometry_data() {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<unsigned>("anchors");
        QTest::addColumn<QRect>("expected");
        using namespace twinscope;
        // Parent grows from 553 x 383 to 1000 x 600 (+447, +217).
        QTest::newRow("all four stretch")
            << QRect(0, 0, 553, 271) << unsigned(AnchorAll) << QRect(0, 0, 1000, 488);
        QTest::newRow("left top bottom")
            << QRect(0, 0, 246, 271) << unsigned(AnchorLeft | AnchorTop | AnchorBottom)
            << QRect(0, 0, 246, 488);
        QTest::newRow("top right bottom")
            << QRect(307, 0, 246, 271) << unsigned(AnchorTop | AnchorRight | AnchorBottom)
            << QRect(754, 0, 246, 488);
        QTest::newRow("left bottom moves down")
            << QRect(0, 271, 345, 90) << unsigned(AnchorLeft | AnchorBottom)
            << QRect(0, 488, 345, 90);
        QTest::newRow("right bottom moves")
            << QRect(501, 273, 49, 25) << unsigned(AnchorRight | AnchorBottom)
            << QRect(948, 490, 49, 25);
        QTest::newRow("left right bottom")
            << QRect(0, 360, 553, 23) << unsigned(AnchorLeft | AnchorRight | AnchorBottom)
            << QRect(0, 577, 1000, 23);
        QTest::newRow("no anchors keep the centre's place")
            << QRect(100, 100, 53, 83) << 0u << QRect(0, 0, 0, 0);
    }
    void geometry() {
        QFETCH(QRect, bounds);
        QFETCH(unsigned, anchors);
        QFETCH(QRect, expected);
        const QRect result = AnchoredGeometry(bounds, anchors, QSize(553, 383), QSize(1000, 600));
        if (anchors == 0) {
            // Centre at 126.5/553 and 141.5/383 of the parent.
            QCOMPARE(result.size(), bounds.size());
            QVERIFY(qAbs((result.x() + result.width() / 2.0) - 126.5 * 1000 / 553) <= 1);
            QVERIFY(qAbs((result.y() + result.height() / 2.0) - 141.5 * 600 / 383) <= 1);
            return;
        }
        QCOMPARE(result, expected);
    }

    // Shrinking and growing back returns every widget to where it was, and a
    // widget moved by code keeps its new distances.
    void roundTripAndMovedByCode() {
        QWidget parent;
        parent.resize(553, 383);
        auto* stretch = new QWidget(&parent);
        stretch->setGeometry(0, 0, 553, 271);
        auto* corner = new QWidget(&parent);
        corner->setGeometry(501, 273, 49, 25);
        twinscope::AnchorLayout layout;
        layout.Add(stretch, twinscope::AnchorAll);
        layout.Add(corner, twinscope::AnchorRight | twinscope::AnchorBottom);

        layout.Apply(QSize(553, 383), QSize(800, 500));
        layout.Apply(QSize(800, 500), QSize(553, 383));
        QCOMPARE(stretch->geometry(), QRect(0, 0, 553, 271));
        QCOMPARE(corner->geometry(), QRect(501, 273, 49, 25));

        corner->setGeometry(400, 200, 49, 25);  // 104 from the right, 158 from the bottom
        layout.Apply(QSize(553, 383), QSize(653, 483));
        QCOMPARE(corner->geometry(), QRect(500, 300, 49, 25));
    }
};

TWINSCOPE_GUI_TEST(AnchorsTest);

#include "AnchorsTest.moc"
