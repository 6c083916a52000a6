#ifdef GL_ES
	precision mediump float;
#endif

varying vec2 vTexCoord;
uniform sampler2D uImage0;
// gl_FragColor and texture2D in a comment change too
void main() {
	vec4 c = texture2D(uImage0, vTexCoord);
	gl_FragColor = vec4(1.0 - c.rgb, 1.0);
}
