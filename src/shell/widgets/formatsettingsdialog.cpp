/*
 * Lays out the format lists, the finish choice and the loudness and graphics-card check boxes, and
 * keeps each widget in step with the FormatSettings field it is bound to. Each list is a
 * ChoiceList: its changed signal redraws the combo through showList, and the user's picks or typed
 * text go back into the list. m_showing guards that path so a redraw is not taken for user input.
 * The check boxes and radio buttons write straight into the settings, while OK, Cancel, each show
 * and the size box losing focus go to the controller.
 */
#include "shell/widgets/formatsettingsdialog.h"

#include "core/choicelist.h"
#include "core/formatsettings.h"
#include "profiles/formatsettingscontroller.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

FormatSettingsDialog::FormatSettingsDialog(FormatSettings &settings,
                                           FormatSettingsController &controller, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_controller(controller)
{
    setObjectName(QStringLiteral("Tfm_set"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    auto *format = new QGroupBox(QStringLiteral("Format Settings"), this);
    format->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(format);
    // The helper adds one labelled row. The label becomes the combo's buddy, and showSizeCaption
    // later finds the size row's label by its object name "Label1".
    const auto row = [&](const char *labelName, const char *caption, QComboBox *combo) {
        auto *label = new QLabel(QString::fromUtf8(caption), format);
        label->setObjectName(QString::fromUtf8(labelName));
        label->setBuddy(combo);
        form->addRow(label, combo);
    };
    // Only the size list is editable, so only it takes typed text and goes through the focus-out
    // check in eventFilter.
    m_size = addList(m_settings.cb_size, QStringLiteral("cb_size"), true);
    m_size->setToolTip(QStringLiteral("Video Quality"));
    row("Label1", "Video Size:", m_size);
    row("Label2", "Video Quality:",
        addList(m_settings.cb_videobitrate, QStringLiteral("cb_videobitrate"), false));
    row("Label4", "Audio Quality:",
        addList(m_settings.cb_audiobitrate, QStringLiteral("cb_audiobitrate"), false));
    row("Label3", "Channel:", addList(m_settings.cb_channel, QStringLiteral("cb_channel"), false));
    layout->addWidget(format);

    auto *finish = new QGroupBox(QStringLiteral("Output Settings"), this);
    finish->setObjectName(QStringLiteral("rg_finish"));
    auto *finishLayout = new QVBoxLayout(finish);
    m_finish = new QButtonGroup(this);
    // The three radio buttons get ids 0 to 2. A click stores its id as rg_finish, and
    // showFinishItems checks the button whose index equals rg_finish.
    for (int i = 0; i < 3; ++i) {
        auto *choice = new QRadioButton(finish);
        choice->setObjectName(QStringLiteral("rg_finish_%1").arg(i));
        m_finish->addButton(choice, i);
        finishLayout->addWidget(choice);
    }
    connect(m_finish, &QButtonGroup::idClicked, this,
            [this](int id) { m_settings.rg_finish = id; });
    m_loudness = new QCheckBox(QStringLiteral("Even out loudness"), finish);
    m_loudness->setObjectName(QStringLiteral("cb_loudness"));
    m_loudness->setToolTip(QStringLiteral(
        "Every output's sound at the same loudness (EBU R128): quiet recordings come up, "
        "loud ones down. The sound is measured first, so a conversion takes a little longer."));
    finishLayout->addWidget(m_loudness);
    connect(m_loudness, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.evenLoudness = on; });
    // H.264 and HEVC on the graphics card, where the card was found to encode them; the
    // line under it says what the card does or why it cannot be used.
    m_graphicsCard = new QCheckBox(QStringLiteral("Use the graphics card when possible"), finish);
    m_graphicsCard->setObjectName(QStringLiteral("cb_graphicscard"));
    finishLayout->addWidget(m_graphicsCard);
    connect(m_graphicsCard, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.useGraphicsCard = on; });
    m_graphicsCardNote = new QLabel(finish);
    m_graphicsCardNote->setObjectName(QStringLiteral("lb_graphicscard"));
    m_graphicsCardNote->setWordWrap(true);
    // The left margin indents the note so it sits under the check box's text.
    m_graphicsCardNote->setContentsMargins(22, 0, 0, 0);
    QPalette muted = m_graphicsCardNote->palette();
    muted.setColor(QPalette::WindowText, QColor(0x54, 0x5b, 0x66));
    m_graphicsCardNote->setPalette(muted);
    finishLayout->addWidget(m_graphicsCardNote);
    layout->addWidget(finish);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button2"));
    // The controller is called before the dialog closes.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_controller.Button1Click();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_controller.Button2Click();
        reject();
    });
    layout->addWidget(buttons);
    // The button texts and check states are filled in before the first show.
    showFinishItems();
}

QComboBox *FormatSettingsDialog::combo(const QString &name) const
{
    return findChild<QComboBox *>(name);
}

QComboBox *FormatSettingsDialog::addList(ChoiceList &list, const QString &name, bool editable)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->setMinimumContentsLength(28);
    if (editable) {
        // With NoInsert, typed text reaches the list only through setTypedText and is never added
        // to the combo as a new item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The filter on the line edit lets eventFilter see the size box lose focus.
        combo->lineEdit()->installEventFilter(this);
        // list is captured by reference, so it must outlive this dialog; here every list is a
        // member of the settings object the dialog holds by reference.
        connect(combo, &QComboBox::editTextChanged, this, [this, &list](const QString &text) {
            if (!m_showing)
                list.setTypedText(text);
        });
    }
    // activated fires only for the user's choices, and m_showing also keeps redraws out.
    connect(combo, &QComboBox::activated, this, [this, &list](int index) {
        if (!m_showing)
            list.setSelected(index);
    });
    // Any change to the list, from whatever source, redraws this combo.
    connect(&list, &ChoiceList::changed, this, [this, &list, combo] { showList(list, combo); });
    showList(list, combo);
    return combo;
}

void FormatSettingsDialog::showList(ChoiceList &list, QComboBox *combo)
{
    // The flag stays set for the whole redraw, because clear, addItems and setEditText emit
    // signals that would otherwise write the shown state back into the list.
    m_showing = true;
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // The items are replaced only when they differ, so an unchanged list keeps the combo as it is.
    if (shown != list.items()) {
        combo->clear();
        combo->addItems(list.items());
    }
    combo->setCurrentIndex(list.selected());
    // In the editable size box the list's text can differ from the selected item, for example a
    // typed size that is not in the list.
    if (combo->isEditable() && combo->currentText() != list.text())
        combo->setEditText(list.text());
    combo->setEnabled(list.isEnabled());
    // Every list built here sits in the form layout, and hiding its row hides the label with it.
    if (auto *form = qobject_cast<QFormLayout *>(combo->parentWidget()->layout())) {
        form->setRowVisible(combo, list.isShown());
        // A copy has nothing to choose: the group goes with its last list.
        const bool any = m_settings.cb_size.isShown() || m_settings.cb_videobitrate.isShown() ||
                         m_settings.cb_audiobitrate.isShown() || m_settings.cb_channel.isShown();
        combo->parentWidget()->setVisible(any);
        // The dialog is resized to fit the rows now visible.
        adjustSize();
    }
    if (combo == m_size)
        showSizeCaption();
    m_showing = false;
}

void FormatSettingsDialog::showSizeCaption()
{
    // The same list holds file sizes for the profile that fits its output to one.
    auto *label = findChild<QLabel *>(QStringLiteral("Label1"));
    if (!label)
        return;
    const QString fileSize = QStringLiteral("File Size:");
    // The current caption is remembered whenever it is not the file-size text, so switching back
    // restores it instead of a fixed string.
    if (label->text() != fileSize)
        m_pictureSizeCaption = label->text();
    label->setText(m_settings.sizeIsFileSize ? fileSize : m_pictureSizeCaption);
    m_size->setToolTip(m_settings.sizeIsFileSize
                           ? QStringLiteral("The size the file must not exceed, in megabytes")
                           : QStringLiteral("Video Quality"));
}

void FormatSettingsDialog::showFinishItems()
{
    const QList<QAbstractButton *> choices = m_finish->buttons();
    for (int i = 0; i < choices.size(); ++i) {
        // value(i) gives an empty caption when finishItems has fewer entries than there are
        // buttons.
        choices[i]->setText(m_settings.finishItems.value(i));
        choices[i]->setChecked(i == m_settings.rg_finish);
    }
    m_loudness->setChecked(m_settings.evenLoudness);
    showGraphicsCard();
}

void FormatSettingsDialog::showGraphicsCard()
{
    m_graphicsCard->setChecked(m_settings.useGraphicsCard);
    // When the card cannot be used the box is disabled, but its check still follows the setting.
    m_graphicsCard->setEnabled(m_settings.graphicsCardUsable);
    m_graphicsCardNote->setText(m_settings.graphicsCardNote);
    m_graphicsCardNote->setToolTip(m_settings.graphicsCardDetail);
    m_graphicsCard->setToolTip(m_settings.graphicsCardDetail);
    // An empty note hides its line, so the line takes no space.
    m_graphicsCardNote->setVisible(!m_settings.graphicsCardNote.isEmpty());
    adjustSize();
}

void FormatSettingsDialog::showEvent(QShowEvent *event)
{
    // The controller's show runs first, so everything after it reads the settings as the
    // controller left them.
    m_controller.show();
    showFinishItems();
    // sizeIsFileSize can change without the size list changing, so the caption is refreshed on
    // every show and not only from showList.
    showSizeCaption();
    QDialog::showEvent(event);
}

bool FormatSettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the size box for another control checks the size; its own pop-up list
    // or the dialog closing does not.
    if (event->type() == QEvent::FocusOut && watched == m_size->lineEdit()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
            m_controller.cb_sizeExit();
    }
    // The event is passed on and not eaten, so the line edit still gets its own focus-out.
    return QDialog::eventFilter(watched, event);
}
