// A first game on the Quadrillo engine: a face the arrow keys move, a line of text, and a sound on Space.
#include <quadrillo/Quadrillo.h>

#include "helloRecords.h" // the table qdr_embed_files makes of assets/ (CMakeLists.txt)

class HelloState : public QdrState {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<HelloState>(); }

    void create() override {
        QdrState::create();
        // The game's own files go by their path under the embedded folder.
        _face = qdr::make<QdrSprite>(0, 0, QdrGraphicAsset(std::string("assets/face.png")));
        _face->screenCenter(QdrAxes::XY);
        add(_face);
        auto text =
            qdr::make<QdrText>(0, 40, 0, std::string("Arrow keys move the face, Space plays a sound"), 16);
        text->screenCenter(QdrAxes::X);
        add(text);
    }

    void update(double elapsed) override {
        QdrState::update(elapsed);
        const auto& held = QdrG::keys->pressed;
        const double step = 200 * elapsed; // pixels a second
        _face->set_x(_face->get_x() + (held->get_RIGHT() ? step : 0) - (held->get_LEFT() ? step : 0));
        _face->set_y(_face->get_y() + (held->get_DOWN() ? step : 0) - (held->get_UP() ? step : 0));
        if (QdrG::keys->justPressed->get_SPACE()) {
            QdrG::sound->play(QdrSoundAsset(std::string("assets/beep.wav")));
        }
    }

private:
    qdr::Ref<QdrSprite> _face;
};

// The engine's splash plays first, then the game switches to HelloState.
int main() {
    return qdr::run<HelloState>({.title = "Hello",
                                 .package = {"Example", "Hello", "org.quadrillo.hello", "0.0.1"},
                                 .records = {helloRecords()}});
}
